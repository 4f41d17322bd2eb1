#include <iostream>

#include "app/cli/Commands.h"

namespace pelorin::cli {

int RunSearchCommand(int, char**) {
    std::cerr << "search: not built yet" << std::endl;
    return 2;
}

}  // namespace pelorin::cli
