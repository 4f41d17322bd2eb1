#pragma once
#include <QPalette>
#include <QString>

#include "desktop/Appearance.h"

namespace pelorin {

// The main window's style sheet: olive caption and status bars, pale green
// panels, and buttons and boxes in the colours of the grids; the dark look
// has the same olive on dark panels, with light texts and focus frames.
QString WindowStyle(Look look = Look::kLight);

// The application's colours for what the style sheet leaves alone (the
// player, the dialogues, the mini browser): the style's own in the light
// look, dark panels with light text in the dark one.
QPalette WindowPalette(Look look);

}  // namespace pelorin
