#include "library/SafeVideoFileName.h"

#include "settings/Codec.h"

namespace pelorin {
namespace {

// Slashes would leave the folder; control characters (C0, DEL and the C1
// controls the code page's undefined bytes stand for) would reach terminals
// and file managers as they are.
bool Unsafe(char c) {
    const char32_t code = codec::CodePointOf(static_cast<unsigned char>(c));
    return c == '/' || c == '\\' || code < 0x20 || (code >= 0x7F && code < 0xA0);
}

void TrimBlanks(std::string& name) {
    const auto first = name.find_first_not_of(' ');
    if (first == std::string::npos) {
        name.clear();
        return;
    }
    name.erase(0, first);
    name.erase(name.find_last_not_of(' ') + 1);
}

}  // namespace

std::string SafeVideoFileName(std::string_view title) {
    std::string name;
    // A double quote becomes "'": a file dialogue reads quoted parts of a
    // name as names of their own.
    for (const char c : title) name += Unsafe(c) ? '_' : c == '"' ? '\'' : c;
    TrimBlanks(name);
    if (name.size() > kTitleNameLimit) name.resize(kTitleNameLimit);
    TrimBlanks(name);
    // "." first would hide the file; "-" first would make it an option on
    // the command line of whatever program it is given to.
    for (char& c : name) {
        if (c != '.' && c != '-') break;
        c = '_';
    }
    if (name.empty()) name = "video";
    return name + ".mp4";
}

std::filesystem::path VideoFilePath(const std::filesystem::path& folder, std::string_view title) {
    return folder / codec::Utf8FromCp1254(SafeVideoFileName(title));
}

std::filesystem::path FreeFileName(const std::filesystem::path& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(path, ec))) return path;
    const fs::path stem = path.stem(), extension = path.extension();
    for (int n = 2;; ++n) {
        fs::path next = path.parent_path() / stem;
        next += " (" + std::to_string(n) + ")";
        next += extension;
        if (!fs::exists(fs::symlink_status(next, ec))) return next;
    }
}

}  // namespace pelorin
