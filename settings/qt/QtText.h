#pragma once
// Code page 1254 <-> QString, at the edge between the core and Qt.
#include <QString>
#include <string>

#include "settings/text/Codec.h"

namespace pelorin {

inline QString ToQString(const std::string& cp1254) {
    const std::u16string utf16 = codec::Utf16FromCp1254(cp1254);
    return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size()));
}

inline std::string FromQString(const QString& text) {
    return codec::Cp1254FromUtf16(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}

// A tooltip that shows `text` as it is. Qt takes a tooltip that looks like
// markup for rich text, so outside text (a title from a page) is escaped and
// given as rich text on purpose: a tag in it is shown, never followed.
inline QString PlainToolTip(const QString& text) {
    return QStringLiteral("<p style='white-space:pre-wrap'>") + text.toHtmlEscaped() +
           QStringLiteral("</p>");
}

}  // namespace pelorin
