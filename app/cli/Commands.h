#pragma once
// The commands of pelorin-cli. Each takes its own arguments (argv[0] is the
// command's name, e.g. "parse"), prints to stdout and stderr, and returns the
// process's exit status.

namespace pelorin::cli {

int RunParseCommand(int argc, char** argv);
int RunSearchCommand(int argc, char** argv);
int RunResolveCommand(int argc, char** argv);

}  // namespace pelorin::cli
