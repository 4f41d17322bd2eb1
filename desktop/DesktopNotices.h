#pragma once
// The desktop's notifications, as the program's parts use them: a finished
// or failed download, new videos of a followed channel. Texts are code page
// 1254; the notices are in the interface's language and shown only while
// the setting allows them.
#include <filesystem>
#include <string>
#include <vector>

namespace pelorin {

class DesktopNotices {
  public:
    virtual ~DesktopNotices() = default;
    virtual void DownloadFinished(const std::filesystem::path& file) = 0;
    virtual void DownloadFailed(const std::string& reason) = 0;
    // A followed channel has videos it did not have at the last look.
    virtual void NewVideos(const std::string& channel, const std::vector<std::string>& titles) = 0;
};

}  // namespace pelorin
