// The Milliyet parser on whole pages.
#include "fuzz/ParserFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return pelorin::fuzz::FuzzParser(&pelorin::Analiz_Milliyet, data, size);
}
