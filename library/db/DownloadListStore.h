#pragma once
// The downloads list kept in the library database (table "downloads"): one
// row a download, in the order they were added. Titles go in as UTF-8, paths
// as the file system's bytes. Each change is one transaction; a database
// that refuses one throws PelorinError.
#include "library/DownloadQueue.h"
#include "library/db/LibraryDb.h"

namespace pelorin {

class DownloadListStore : public DownloadStore {
  public:
    explicit DownloadListStore(LibraryDb& db) : db_(db) {}

    std::vector<DownloadItem> LoadDownloads() override;
    std::int64_t AddDownload(const DownloadItem& item) override;
    void UpdateDownload(const DownloadItem& item) override;
    void RemoveDownload(std::int64_t id) override;

  private:
    LibraryDb& db_;
};

}  // namespace pelorin
