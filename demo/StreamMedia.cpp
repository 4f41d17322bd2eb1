#include "demo/StreamMedia.h"

// The files that StreamMedia.cmake made, taken into the object file as they
// are: start and end symbols for each, read-only.
#define PELORIN_INCLUDE_MEDIA(name, file)                           \
    asm(".section .rodata\n.balign 16\n"                            \
        ".global pelorin_media_" #name "\npelorin_media_" #name     \
        ":\n"                                                       \
        ".incbin \"" PELORIN_STREAM_MEDIA "/" file                  \
        "\"\n"                                                      \
        ".global pelorin_media_" #name "_end\npelorin_media_" #name \
        "_end:\n"                                                   \
        ".previous\n");                                             \
    extern "C" const char pelorin_media_##name[];                   \
    extern "C" const char pelorin_media_##name##_end[];

PELORIN_INCLUDE_MEDIA(v360, "v360.ts")
PELORIN_INCLUDE_MEDIA(v720, "v720.ts")
PELORIN_INCLUDE_MEDIA(v1080, "v1080.ts")
PELORIN_INCLUDE_MEDIA(audio, "audio.ts")

namespace pelorin::demo {
namespace {

std::string_view Bytes(const char* start, const char* end) {
    return {start, static_cast<std::size_t>(end - start)};
}

}  // namespace

std::string_view StreamVideo(int height) {
    switch (height) {
        case 360:
            return Bytes(pelorin_media_v360, pelorin_media_v360_end);
        case 720:
            return Bytes(pelorin_media_v720, pelorin_media_v720_end);
        case 1080:
            return Bytes(pelorin_media_v1080, pelorin_media_v1080_end);
        default:
            return {};
    }
}

std::string_view StreamAudio() { return Bytes(pelorin_media_audio, pelorin_media_audio_end); }

int StreamSeconds() { return PELORIN_STREAM_SECONDS; }

}  // namespace pelorin::demo
