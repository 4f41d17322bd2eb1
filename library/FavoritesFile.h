#pragma once
// Making an empty favourites database from the schema file. Only the build
// and the set-up tool pelorin-favdb do this; the program never creates the
// file.
#include <filesystem>
#include <string>

#include "settings/Result.h"

namespace pelorin {

enum class FavoritesFileResult { Created, AlreadyThere };

// Applies the SQL of `schemaFile` to a new database at `out`. An existing
// `out` is never touched (AlreadyThere), even when another process creates it
// meanwhile: the file is built under a temporary name and linked into place.
// A failure says why (UTF-8).
Result<FavoritesFileResult> CreateFavoritesFile(const std::filesystem::path& schemaFile,
                                                const std::filesystem::path& out);

}  // namespace pelorin
