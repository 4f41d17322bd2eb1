#pragma once
// `pelorin-cli parse`: runs a source's parser on saved result pages.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace pelorin::cli {

// `args` excludes the command's name; `defaultIni` is used without --ini.
int RunParse(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
             const std::filesystem::path& defaultIni);

}  // namespace pelorin::cli
