#pragma once
// Small media files for the video player's tests and benchmark, made with
// the ffmpeg command (Debian's ffmpeg package) the first time a build asks
// for them and kept in the build folder (test-media/), so each test process
// copies them instead of encoding again. A recipe's file name carries a hash
// of its arguments: a changed recipe makes a new file.
#include <filesystem>
#include <string>

namespace pelorin::test {

// A recipe: the file name (its extension picks the container) and the ffmpeg
// arguments between the inputs' start and the output file.
struct MediaRecipe {
    const char* name;
    const char* arguments;
};

// The file the recipe makes, made now when the build does not hold it yet.
// Throws std::runtime_error with ffmpeg's own words when it cannot be made.
std::filesystem::path MediaFile(const MediaRecipe& recipe);

}  // namespace pelorin::test
