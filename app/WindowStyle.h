#pragma once
#include <QString>

namespace pelorin {

// The main window's style sheet: olive caption and status bars, pale green
// panels, and buttons and boxes in the colours of the grids.
QString WindowStyle();

}  // namespace pelorin
