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
    const auto made = pelorin::CreateFavoritesFile(argv[1], argv[2]);
    if (!made) {
        std::cerr << "pelorin-favdb: " << made.Error() << "\n";
        return 1;
    }
    if (*made == pelorin::FavoritesFileResult::Created) std::cout << "Created " << argv[2] << "\n";
    return 0;
}
