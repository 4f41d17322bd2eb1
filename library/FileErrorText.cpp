/*
 * Turns an errno value into a short reason a user can read: a fixed table is searched first, and a
 * code it lacks falls back to the system's message.
 */
#include "library/FileErrorText.h"

#include <cerrno>
#include <cstring>

#include "settings/Codec.h"
#include "settings/Text.h"

namespace pelorin {
namespace {

struct ErrorWords {
    int error;
    std::string_view turkishUtf8, english;
};

// The first entry with the code wins, so each code belongs here once. EACCES and EPERM share their
// Turkish words but differ in English.
constexpr ErrorWords kWords[] = {
    {EACCES, "izin yok", "permission denied"},
    {EPERM, "izin yok", "operation not permitted"},
    {EROFS, "dosya sistemi salt okunur", "read-only file system"},
    {ENOSPC, "diskte yer kalmadı", "no space left on the device"},
    {EDQUOT, "disk kotası doldu", "disk quota exceeded"},
    {ENOENT, "böyle bir dosya ya da klasör yok", "no such file or folder"},
    {ENOTDIR, "yolun bir parçası klasör değil", "a part of the path is not a folder"},
    {EISDIR, "bu bir klasör", "it is a folder"},
    {EEXIST, "böyle bir dosya zaten var", "the file exists already"},
    {ENAMETOOLONG, "dosya adı çok uzun", "the file name is too long"},
    {EIO, "giriş/çıkış hatası", "input/output error"},
    {EXDEV, "dosya başka bir dosya sistemine taşınamadı", "cannot move to another file system"},
};

}  // namespace

std::string FileErrorText(int error, std::string_view langCode) {
    const bool english = EqualsNoCase(langCode, "ENG");
    for (const ErrorWords& words : kWords) {
        if (words.error != error) continue;
        // The English words are plain ASCII, which code page 1254 encodes with the same bytes, so
        // they need no conversion.
        return english ? std::string(words.english) : codec::T(words.turkishUtf8);
    }
    // strerror knows nothing of langCode: ELOOP, for example, gets the same text for ENG as for
    // Turkish.
    return codec::Cp1254FromUtf8(std::strerror(error));
}

}  // namespace pelorin
