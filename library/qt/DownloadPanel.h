#pragma once
// The status bar's downloads panel, as the downloads see it: their progress
// and outcome, the button that cancels a tool's download, and the panel's
// clearing a while after a download has ended.
#include <QString>

namespace pelorin {

class DownloadPanel {
  public:
    virtual ~DownloadPanel() = default;
    // How a download goes; kept until the next text.
    virtual void ShowDownloadText(const QString& text) = 0;
    // Whether the panel offers to cancel the download under way.
    virtual void OfferDownloadCancel(bool offered) = 0;
    // The text shown last is a download's outcome: the panel clears a
    // while later, unless another text comes first.
    virtual void DownloadEnded() = 0;
};

}  // namespace pelorin
