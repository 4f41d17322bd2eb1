#pragma once
// `pelorin-cli resolve`: a video's streams as the download tool resolves
// them for the player.
#include <atomic>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "library/ResolveAnswer.h"

namespace pelorin::cli {

// `args` excludes the command's name; `defaultIni` is used without --ini and
// `environment` is the tool's (its PATH finds a bare tool name). Once
// `interrupt` is set the tool's process group is ended and the run ends
// with an error.
int RunResolve(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
               const std::filesystem::path& defaultIni, const Environment& environment,
               const std::atomic<bool>& interrupt);

// The lines printed for resolved streams, as the command prints them.
void PrintResolved(std::ostream& out, const ResolvedMedia& media);

// The sources whose videos have a watch page, joined by '|'.
std::string ResolveSourceChoices();

}  // namespace pelorin::cli
