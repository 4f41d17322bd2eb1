/*
 * Converts videos between the UTF-8 shapes of the library and feeds and the code page 1254 rows.
 * Both row builders pass their texts through Field, which may shorten them, and the way back from
 * a row goes through Utf8. A video rebuilt from a row can therefore have lost characters, while
 * the direct path from a feed video to a library video copies its texts whole.
 */
#include "library/feeds/FeedRows.h"

#include "search/ApiFields.h"
#include "settings/Codec.h"

namespace pelorin {
namespace {

std::string Field(ResultField field, std::string_view utf8) {
    std::string text = codec::Cp1254FromUtf8(utf8);
    const std::size_t width = FieldWidth(field);
    // Cut after the conversion, when each character is one byte, so the cut cannot split one as it
    // could in UTF-8. A width of 0 means no limit.
    if (width && text.size() > width) text.resize(width);
    return text;
}

std::string Utf8(std::string_view cp1254) { return codec::Utf8FromCp1254(cp1254); }

}  // namespace

ResultRow FeedResultRow(const FeedVideo& v) {
    ResultRow row;
    row.VIDEO = Field(ResultField::VIDEO, v.video);
    row.BASLIK = Field(ResultField::BASLIK, v.title);
    row.SURE = Field(ResultField::SURE, v.duration);
    row.TANIM = Field(ResultField::TANIM, v.description);
    row.HIT = v.views;
    row.RESIM = Field(ResultField::RESIM, v.picture);
    row.SOURCE = Field(ResultField::SOURCE, v.source);
    row.IZLE = Field(ResultField::IZLE, v.watch);
    row.KANAL = Field(ResultField::KANAL, v.channelTitle);
    row.KANALID = Field(ResultField::KANALID, v.channelId);
    row.YAYIN = Field(ResultField::YAYIN, v.published);
    return row;
}

ResultRow LibraryResultRow(const LibraryVideo& v) {
    ResultRow row;
    row.VIDEO = Field(ResultField::VIDEO, v.video);
    row.BASLIK = Field(ResultField::BASLIK, v.title);
    // A length of 0 stands for unknown and gives an empty text, not a clock at zero.
    row.SURE = v.duration > 0 ? ClockText(static_cast<std::uint64_t>(v.duration)) : "";
    row.RESIM = Field(ResultField::RESIM, v.picture);
    row.SOURCE = Field(ResultField::SOURCE, v.source);
    row.IZLE = Field(ResultField::IZLE, v.watch);
    row.KANAL = Field(ResultField::KANAL, v.channel);
    return row;
}

LibraryVideo LibraryVideoOf(const ResultRow& row) {
    LibraryVideo v;
    v.source = Utf8(row.SOURCE);
    v.video = Utf8(row.VIDEO);
    v.watch = Utf8(row.IZLE);
    v.title = Utf8(row.BASLIK);
    v.channel = Utf8(row.KANAL);
    v.picture = Utf8(row.RESIM);
    const std::int64_t seconds = DurationSeconds(row.SURE);
    // Anything not above zero is stored as 0, which LibraryResultRow later shows as an empty
    // length.
    v.duration = seconds > 0 ? seconds : 0;
    return v;
}

LibraryVideo LibraryVideoOf(const FeedVideo& f) {
    LibraryVideo v;
    v.source = f.source;
    v.video = f.video;
    v.watch = f.watch;
    v.title = f.title;
    v.channel = f.channelTitle;
    v.picture = f.picture;
    const std::int64_t seconds = DurationSeconds(f.duration);
    v.duration = seconds > 0 ? seconds : 0;
    return v;
}

}  // namespace pelorin
