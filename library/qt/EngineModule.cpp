#include "library/qt/EngineModule.h"

#include <dlfcn.h>

namespace pelorin {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// LeakSanitizer names the library of a leak only while that library is
// loaded, and the media libraries' own leaks are told apart by their names
// (tests/lsan.supp): the sanitizer build keeps the module.
constexpr bool kUnload = false;
#else
constexpr bool kUnload = true;
#endif

}  // namespace

void EngineRelease::operator()(PlaybackEngine* engine) const {
    delete engine;
    // The module's code is needed no more: no engine of it lives, and the
    // engine's threads have ended with it. The libraries that glibc cannot
    // unload (those that hold unique C++ symbols, or are marked so) stay.
    if (module && kUnload) dlclose(module);
}

EngineHandle StartEngine(const std::filesystem::path& file, std::function<void()> wake,
                         std::string* error) {
    // Local: nothing else in the process binds to libmpv's symbols, which
    // would keep it loaded.
    void* module = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        if (error) *error = dlerror();
        return EngineHandle(nullptr, EngineRelease{});
    }
    const auto start = reinterpret_cast<StartPlaybackEngine>(dlsym(module, kStartPlaybackEngine));
    if (!start) {
        if (error) *error = dlerror();
        dlclose(module);
        return EngineHandle(nullptr, EngineRelease{});
    }
    PlaybackEngine* engine = start(std::move(wake), error);
    if (!engine) {
        dlclose(module);
        return EngineHandle(nullptr, EngineRelease{});
    }
    return EngineHandle(engine, EngineRelease{module});
}

}  // namespace pelorin
