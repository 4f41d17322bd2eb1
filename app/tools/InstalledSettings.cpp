// pelorin-installed-settings FROM TO: the installed default settings, made
// at build time from the build folder's copy FROM. Every line is kept; the
// live sources point at their real services (the maker's server and the
// result-page sites stay on the demo server, which the program starts).
#include <cstdio>
#include <filesystem>
#include <optional>

#include "search/AddressSettings.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/SafeFile.h"
#include "settings/Text.h"

int main(int argc, char** argv) {
    using namespace pelorin;
    if (argc != 3) {
        std::fprintf(stderr, "usage: pelorin-installed-settings FROM TO\n");
        return 2;
    }
    const Result<std::string> bytes = ReadWholeFile(argv[1]);
    if (!bytes) {
        std::fprintf(stderr, "pelorin-installed-settings: cannot read %s\n", argv[1]);
        return 1;
    }
    try {
        if (WriteSafely(argv[2], *bytes, {0644, Placing::kReplace, Keeping::kKept})) {
            throw PelorinError(std::string("Unable to write to ") + argv[2]);
        }
        PointAtRealServices(IniFile(argv[2]));
    } catch (const PelorinError& error) {
        std::fprintf(stderr, "pelorin-installed-settings: %s\n", error.what());
        return 1;
    }
    return 0;
}
