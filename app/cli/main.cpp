/*
 * Picks a subcommand by the first argument and returns its result as the exit status; a word that
 * matches nothing gets the usage text on the error stream.
 */
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/CliOutput.h"
#include "app/cli/Commands.h"
#include "app/cli/LibraryCommands.h"

int main(int argc, char** argv) {
    using namespace pelorin::cli;
    std::ios::sync_with_stdio(false);
    // With no arguments this is an empty string, so strcmp never gets a null pointer.
    const char* command = argc > 1 ? argv[1] : "";
    // The shift puts the command's name in slot 0, where a program's own name would be.
    if (std::strcmp(command, "parse") == 0) return RunParseCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "search") == 0) return RunSearchCommand(argc - 1, argv + 1);
    if (IsLibraryCommand(command)) {
        return RunLibraryCommand(command, std::vector<std::string>(argv + 2, argv + argc),
                                 std::cout, std::cerr, DefaultLibraryPaths());
    }
    if (std::strcmp(command, "resolve") == 0) return RunResolveCommand(argc - 1, argv + 1);
    if (std::strcmp(command, "--version") == 0) {
        std::cout << "pelorin-cli " << PELORIN_VERSION << "\n";
        return 0;
    }
    if (std::strcmp(command, "--help") == 0 || std::strcmp(command, "help") == 0) {
        PrintUsage(std::cout);
        return 0;
    }
    PrintUsage(std::cerr);
    return kExitUsage;
}
