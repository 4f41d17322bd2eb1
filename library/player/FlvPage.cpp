/*
 * Builds and writes the page that plays a local video in the flash player, and lists the files to
 * choose from. FlvPageText puts the path, made fit by FlvPathForPage, into the page twice, and
 * WriteFlvPage stores the text and turns a failure into an exception. ListVideoFiles works apart
 * from these and filters a folder by extension.
 */
#include "library/player/FlvPage.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <system_error>

#include "settings/Error.h"
#include "settings/SafeFile.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

// '%' is in the set so that a name already holding "%20" survives decoding: it is sent as "%2520"
// and comes back as "%20". "a&b.flv" becomes "a%26b.flv". Bytes from 0x80 up pass unchanged, which
// needs the unsigned parameter.
bool BreaksQuery(unsigned char c) {
    return c == '&' || c == '#' || c == '%' || c == '"' || c <= ' ' || c == 0x7F;
}

std::string FileError(const char* what, const std::filesystem::path& file, int error) {
    return std::string(what) + " \"" + codec::Cp1254FromUtf8(file.string()) + "\". " +
           codec::Cp1254FromUtf8(std::generic_category().message(error));
}

}  // namespace

std::string FlvPathForPage(std::string_view path) {
    // The page's bytes are fixed, and "'" cannot end the double-quoted attribute.
    return HtmlEscapeKeepingApostrophe(PercentEncode(path, BreaksQuery));
}

std::string FlvPageText(std::string_view path) {
    const std::string p = FlvPathForPage(path);
    return "<body style=\"overflow:hidden;\"bgcolor=\"#000000\" topmargin=\"5\" "
           "leftmargin=\"5\">\r\n"
           "<object type=\"application/x-shockwave-flash\" width=\"380\" height=\"322\" "
           "wmode=\"transparent\" data=\"tarvesk.swf?file=" +
           p + "&autoStart=true\"><param name=\"movie\" value=\"tarvesk.swf?file=" + p +
           "&autoStart=true\" /><param name=\"wmode\" value=\"transparent\" /></object>\r\n"
           "</body>";
}

void WriteFlvPage(const std::filesystem::path& file, std::string_view content) {
    // The page sits in the program's folder; a link planted in its place is
    // replaced, not followed.
    const std::optional<FileWriteFailure> failure = WriteFileNoFollow(file, content);
    if (!failure) return;
    // The step tells whether the file could not be made or could not be filled; any step but
    // kWrite is reported as a failure to create.
    const char* what = failure->step == FileWriteFailure::Step::kWrite ? "Cannot write file"
                                                                       : "Cannot create file";
    throw PelorinError(FileError(what, file, failure->error));
}

bool IsVideoFileName(std::string_view name) {
    static constexpr std::string_view kExtensions[] = {".flv", ".mp4",  ".m4v", ".mkv", ".webm",
                                                       ".avi", ".mov",  ".ogv", ".3gp", ".wmv",
                                                       ".mpg", ".mpeg", ".ts"};
    // Only the end of the name counts: "clip.FLV" is taken, "clip.flv.part" is not.
    return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                       [name](std::string_view ext) { return EndsWithNoCase(name, ext); });
}

std::vector<std::string> ListVideoFiles(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code forms keep this from throwing over a folder. One that cannot be opened gives
    // no names, and an error midway ends the loop but keeps the names found so far.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        // Held apart from `ec`, so an entry whose type cannot be read is skipped without ending
        // the loop.
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) continue;
        std::string name = it->path().filename().string();
        if (IsVideoFileName(name)) names.push_back(std::move(name));
    }
    // Directory order is unspecified, so sorting makes the list repeatable; by byte value "B.mp4"
    // comes before "a.mp4".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace pelorin
