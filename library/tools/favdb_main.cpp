// pelorin-favdb SCHEMA.sql OUT.sys: creates an empty favourites database from
// the schema. An existing OUT is left unchanged, so the build and the run
// script may call it every time.
#include <iostream>

#include "library/FavoritesFile.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: pelorin-favdb SCHEMA.sql OUT.sys\n";
        return 2;
    }
    std::string error;
    switch (pelorin::CreateFavoritesFile(argv[1], argv[2], error)) {
        case pelorin::FavoritesFileResult::Created:
            std::cout << "Created " << argv[2] << "\n";
            return 0;
        case pelorin::FavoritesFileResult::AlreadyThere:
            return 0;
        case pelorin::FavoritesFileResult::Failed:
            break;
    }
    std::cerr << "pelorin-favdb: " << error << "\n";
    return 1;
}
