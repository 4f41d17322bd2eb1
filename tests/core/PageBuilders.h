#pragma once
// Result pages of the three video sites, one builder per site, laid out the
// way each site wrote a result: what the parser, search-run and program
// tests feed the parsers. Code page 1254 text; lines end in CR LF.
//
//   YoutubeResult("AbCdEfGhIjK", "12")      the five lines of one result
//   GoogleResults(1, 2)                     results with docid 1 and 2
//   MilliyetPage("3", MilliyetResults(1, 2))  a total of 3, results 1 and 2
#include <initializer_list>
#include <string>
#include <vector>

namespace pelorin::test {

// Lines joined into the text of a page.
inline std::string PageText(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) text += line + "\r\n";
    return text;
}

// YouTube: one result as its lines: title link, duration, description, tags
// and view count. Tests change single lines to break the chain.
inline std::vector<std::string> YoutubeResult(const std::string& id, const std::string& views,
                                              const std::string& title = "Title") {
    return {"<A href=\"/watch?v=" + id + "\">" + title + "</A><BR>",
            "<SPAN class=runtime> 1:00</SPAN>",
            "<DIV id=BeginvidDesc" + id + ">About " + id + "</DIV>",
            "<DIV class=vtagValue><A href=\"/t\">tag</A></DIV>",
            "<SPAN>Views:</SPAN> " + views + " </DIV><BR>"};
}

// The picture line that may stand before a result.
inline std::string YoutubePicture(const std::string& id, const std::string& picture) {
    return "<A href=\"/watch?v=" + id + "\"><IMG class=vimg120 src=\"" + picture + "\"></A>";
}

// Results (or single lines) one after another, as the page's lines.
inline std::vector<std::string> YoutubePage(
    std::initializer_list<std::vector<std::string>> results) {
    std::vector<std::string> lines;
    for (const auto& r : results) lines.insert(lines.end(), r.begin(), r.end());
    return lines;
}

// Google Video: one result with docid `id`: picture, link and snippet line.
// The parser drops the first character of `linkText`.
inline std::string GoogleResult(const std::string& id, const std::string& linkText,
                                const std::string& snippetLine) {
    return "<A href=/v><IMG src=\"/t/" + id + ".jpg\"></A>\r\n" +
           "<A href=\"/url?q=videoplay%3Fdocid%3D" + id + "%26hl%3Dtr\">" + linkText + "</A>\r\n" +
           snippetLine + "\r\n";
}

// Its snippet says "about <id>".
inline std::string GoogleResult(const std::string& id, const std::string& linkText) {
    return GoogleResult(id, linkText, "<DIV class=snippet>about " + id + "</DIV>");
}

// Its title is "Video <id>".
inline std::string GoogleResult(const std::string& id) { return GoogleResult(id, " Video " + id); }

// Results with docid first .. first + count - 1.
inline std::string GoogleResults(int first, int count) {
    std::string page;
    for (int id = first; id < first + count; ++id) page += GoogleResult(std::to_string(id));
    return page;
}

// Milliyet: one result with identifier `id` and picture "/r/<id>.jpg".
inline std::string MilliyetResult(const std::string& id, const std::string& title,
                                  const std::string& description) {
    return "<IMG src=\"/r/" + id + ".jpg\">\r\n<A href=\"/izle.asp?id=" + id +
           "\"><H5><A href=\"/x\">" + title + "</A><A href=\"/x\">" + description + "</A>\r\n";
}

// Titled "Title <id>", described "About <id>".
inline std::string MilliyetResult(const std::string& id) {
    return MilliyetResult(id, "Title " + id, "About " + id);
}

// Results with identifiers first .. first + count - 1.
inline std::string MilliyetResults(int first, int count) {
    std::string page;
    for (int id = first; id < first + count; ++id) page += MilliyetResult(std::to_string(id));
    return page;
}

// The announced total, written as given so that bad totals can be tried,
// then the results.
inline std::string MilliyetPage(const std::string& total, const std::string& results) {
    return "<DIV class=results_bottom2>Toplam <STRONG>" + total +
           " </STRONG> video</DIV>\r\n<DIV class=results_main>\r\n" + results;
}

}  // namespace pelorin::test
