#pragma once
// `pelorin-cli search`: one whole search run over HTTP with the result-page
// loader, against the web hosts of the settings file.
#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelorin::cli {

// `args` excludes the command's name; `defaultIni` is used without --ini.
// Once `interrupt` is set the run stops as the stop picture would stop it:
// the page in progress is still parsed and the rows are printed. `progress`
// keeps a progress line on `err` while the run lasts.
int RunSearch(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
              const std::filesystem::path& defaultIni, const std::atomic<bool>& interrupt,
              bool progress);

}  // namespace pelorin::cli
