#pragma once
// Code page 1254 <-> QString, at the edge between the core and Qt.
#include <QString>
#include <string>

#include "settings/Codec.h"

namespace pelorin {

inline QString ToQString(const std::string& cp1254) {
    const std::u16string utf16 = codec::Utf16FromCp1254(cp1254);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline std::string FromQString(const QString& text) {
    return codec::Cp1254FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

}  // namespace pelorin
