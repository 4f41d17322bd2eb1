// The settings file's reader and writer on arbitrary file content. The input
// is one byte choosing two entries, the value to write up to the first LF,
// then the file's content. A read and a write must never fail on a writable
// file, the value written must read back, the other entry must keep its
// value, and no temporary file may stay behind.
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/FuzzKit.h"
#include "settings/IniFile.h"
#include "settings/Text.h"

namespace {

using namespace pelorin;
using fuzz::Require;

struct Entry {
    std::string_view section, key;
};

// Entries the program uses, in different letter cases, and one that shares
// its key with another section.
constexpr Entry kEntries[] = {
    {"LANG", "LANGUAGE"}, {"LTR", "Find"},         {"ltr", "find"},  {"HOSTS", "Youtube"},
    {"LENG", "Find"},     {"LOADER", "TimeLimit"}, {"LTR", "Start"}, {"hosts", "maker"},
};
constexpr std::size_t kCount = sizeof kEntries / sizeof kEntries[0];

bool SameEntry(const Entry& a, const Entry& b) {
    return EqualsNoCase(a.section, b.section) && EqualsNoCase(a.key, b.key);
}

// What reading back a written value gives: the write keeps the value up to
// its first line break, and an empty value reads as the default.
std::string ReadBack(std::string_view value, std::string_view def) {
    value = value.substr(0, value.find_first_of("\r\n"));
    return std::string(value.empty() ? def : value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Entry& kept = kEntries[data[0] % kCount];
    const Entry& written = kEntries[(data[0] / kCount) % kCount];
    const std::size_t lf = input.find('\n');
    const std::string_view value = input.substr(0, lf);
    const std::string_view content = lf == std::string_view::npos ? "" : input.substr(lf + 1);

    const auto path = fuzz::FuzzFolder::Path() / "pelorin.Ini";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
    const IniFile ini(path);

    const std::string before = ini.ReadOrStoreDefault(kept.section, kept.key, "default");
    Require(!before.empty());
    ini.WriteIni(written.section, written.key, value);
    Require(ini.ReadOrStoreDefault(written.section, written.key, "other") ==
            ReadBack(value, "other"));
    if (!SameEntry(kept, written)) {
        Require(ini.ReadOrStoreDefault(kept.section, kept.key, "changed") == before);
    }

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
        (void)entry;
        ++files;
    }
    Require(files == 1);
    return 0;
}
