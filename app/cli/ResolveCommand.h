#pragma once
// `pelorin-cli resolve`: a video's streams as the download tool resolves
// them for the player.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "library/ResolveAnswer.h"

namespace pelorin::cli {

// `args` excludes the command's name; `defaultIni` is used without --ini and
// `environment` is the tool's (its PATH finds a bare tool name).
int RunResolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::filesystem::path& defaultIni, const Environment& environment);

// The lines printed for resolved streams, as the command prints them.
void PrintResolved(std::ostream& out, const ResolvedMedia& media);

// The sources whose videos have a watch page, joined by '|'.
std::string ResolveSourceChoices();

}  // namespace pelorin::cli
