#pragma once
// The local player's media engine, started from its module: the module (and
// libmpv with the libraries it brings) is loaded for the engine and unloaded
// when the engine goes, so that a player with nothing to play holds none of
// their memory.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "library/player/engine/PlaybackEngine.h"

namespace pelorin {

// Deletes the engine, then lets its module go.
struct EngineRelease {
    void* module = nullptr;
    void operator()(PlaybackEngine* engine) const;
};
using EngineHandle = std::unique_ptr<PlaybackEngine, EngineRelease>;

// An engine of the module `file`; null, with `error` set, when the module
// cannot be loaded or the engine cannot start.
EngineHandle StartEngine(const std::filesystem::path& file, std::function<void()> wake,
                         std::string* error);

}  // namespace pelorin
