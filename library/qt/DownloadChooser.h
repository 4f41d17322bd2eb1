#pragma once
// The small form before a tool download's save dialogue: the height (or the
// best), "Yalnızca ses" and the subtitles, starting from the remembered
// choice. What needs ffmpeg is offered greyed, with the reason, when it
// cannot be found.
#include <optional>
#include <string>

#include "library/DownloadChoice.h"

class QWidget;

namespace pelorin {

class Dialogs;

// The choice made, or nothing when the user cancelled.
std::optional<DownloadChoice> AskDownloadChoice(Dialogs& dialogs, QWidget* parent,
                                                const DownloadChoice& remembered, bool ffmpeg,
                                                const std::string& langCode);

}  // namespace pelorin
