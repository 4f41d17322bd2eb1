// The parser walks a chain of markers over the whole page from "Results for":
// picture tag, link with the document number between "docid%3D" and "%26",
// the title after the link's "\">" and one more character, then the snippet.
#include "demo/SearchPages.h"
#include "demo/Text.h"
#include "demo/VideoNumbers.h"

namespace pelorin::demo {
namespace {

// The class names tie these rules to the markup below. The block comes before "Results for", so
// the parser's walk doesn't pass through it.
constexpr std::string_view kStyle = R"(<STYLE>
body{font-family:Arial,sans-serif;font-size:13px;margin:0 16px;color:#000}
.top{display:flex;align-items:center;gap:14px;padding:12px 0;border-bottom:1px solid #c9d7f1}
.logo{font-size:28px;font-weight:bold;font-family:Georgia,serif}
.logo .b{color:#1a3dc1}.logo .r{color:#c41200}.logo .y{color:#e8b100}.logo .g{color:#00882b}
.logo small{font-size:14px;color:#666;font-family:Arial,sans-serif}
.resbar{background:#e5ecf9;border-top:1px solid #3366cc;padding:4px 8px;margin:8px 0 12px}
.vresult{display:flex;gap:12px;margin:0 0 18px}
.thumb img{width:120px;height:90px;border:1px solid #bbb;display:block}
.rl{font-size:16px}.rl a{color:#00c}
.snippet{max-width:600px;margin-top:4px;color:#222}
.nav{margin:20px 0;font-size:15px}.nav img{display:none}.nav a{color:#00c}
.foot{color:#777;font-size:11px;border-top:1px solid #c9d7f1;padding:8px 0}
</STYLE>)";

std::string Address(std::string_view query, long long start) {
    // The query is encoded so that its own "&" or "=" can't be taken for the next parameter. For
    // "kedi" and 10 the result is "/videosearch?q=kedi&so=0&start=10".
    return "/videosearch?q=" + PercentEncodeComponent(query) +
           "&so=0&start=" + std::to_string(start);
}

// The title with every match of a query word between <B> and </B>.
std::string BoldTitle(std::string_view title, std::string_view query) {
    const std::u32string text = CodePoints(title);
    // Matches are found in the folded text but marked by position in the original, so folding has
    // to keep one code point for each code point.
    const std::u32string folded = FoldTurkish(text);
    std::vector<bool> bold(text.size(), false);
    for (const auto& word : QueryWords(query)) {
        const std::u32string w = FoldTurkish(CodePoints(word));
        // Searching on from at + 1 also finds overlapping matches: "aa" in "aaa" is found at 0 and
        // 1, and all three letters are marked.
        for (auto at = folded.find(w); at != std::u32string::npos; at = folded.find(w, at + 1)) {
            for (std::size_t k = at; k < at + w.size(); ++k) bold[k] = true;
        }
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A tag is written only where the marking changes, so touching or overlapping matches
        // share one pair: the words "ke" and "di" turn "kedi" into "<B>kedi</B>". Escaping one
        // code point at a time keeps these tags out of the escaping.
        if (bold[i] && (i == 0 || !bold[i - 1])) out += "<B>";
        out += TitleEscape(Utf8(text.substr(i, 1)));
        if (bold[i] && (i + 1 == text.size() || !bold[i + 1])) out += "</B>";
    }
    return out;
}

std::string Entry(const Video& v, std::string_view query, std::string_view host) {
    const std::string doc = std::to_string(GoogleDocId(v));
    std::string out = "<DIV class=vresult>\r\n";
    // This link has a plain "docid=", which the parser's "docid%3D" doesn't match, so the number
    // is taken from the title link below.
    out += "<DIV class=thumb><A href=\"/videoplay?docid=" + doc +
           "\"><IMG class=thumb src=\"http://" + std::string(host) + "/vi/" + v.id +
           "/1.jpg\"></A></DIV>\r\n";
    // The encoded "&" ends the number for the parser, and once /url decodes it, it separates docid
    // from hl. The blank before the title is the one character the parser skips; without it the
    // title would lose its first character.
    out += "<DIV><DIV class=rl><A class=l href=\"/url?q=videoplay%3Fdocid%3D" + doc +
           "%26hl%3Dtr\"> " + BoldTitle(v.title, query) + "</A></DIV>\r\n";
    out += "<DIV class=snippet>" + v.description + "</DIV>\r\n";
    return out + "<DIV class=dur>" + v.duration + "</DIV></DIV></DIV>\r\n";
}

}  // namespace

std::string GoogleResultsPage(const Catalog& catalog, std::string_view query, int start,
                              std::string_view host) {
    // The whole result list is kept beside the slice, because the total and the link to the next
    // page depend on it.
    const auto all = catalog.Search(query);
    const auto shown = Slice(all, start, kGooglePageSize);
    // Escaped once for the places that print the query; Entry and Address take the raw query,
    // since they match words or encode it themselves.
    const std::string q = HtmlEscape(query);
    std::string out = "<HTML>\r\n<HEAD>\r\n<TITLE>" + q + " - Google Video</TITLE>\r\n";
    out += std::string(kStyle) + "\r\n</HEAD>\r\n<BODY>\r\n";
    out +=
        "<DIV class=top><SPAN class=logo><SPAN class=b>G</SPAN><SPAN class=r>o</SPAN>"
        "<SPAN class=y>o</SPAN><SPAN class=b>g</SPAN><SPAN class=g>l</SPAN>"
        "<SPAN class=r>e</SPAN> <SMALL>Video</SMALL></SPAN>"
        "<FORM action=\"/videosearch\" method=get><INPUT name=q size=40 value=\"" +
        q +
        "\"><INPUT type=hidden name=so value=0> <INPUT type=submit value=\"Video Ara\">"
        "</FORM></DIV>\r\n";
    out += "<DIV class=resbar>Results for <B>" + q + "</B> &middot; " + std::to_string(all.size()) +
           " video</DIV>\r\n";
    for (const Video* v : shown) out += Entry(*v, query, host);
    if (shown.empty()) out += "<P>Aramanız hiçbir videoyla eşleşmedi.</P>\r\n";
    // Added as long long, so a start near the top of int can't overflow. With 23 hits and a page
    // size of 10, start 10 gives 20 and a link, while start 20 gives 30 and none.
    const long long next = static_cast<long long>(start) + kGooglePageSize;
    if (!shown.empty() && next < static_cast<long long>(all.size())) {
        out += "<DIV class=nav><IMG src=\"/nav.gif\"><A href=\"" + Address(query, next) +
               "\">Sonraki</A></DIV>\r\n";
    }
    out += "<DIV class=foot>&copy;2008 Google &middot; Pelorin demo</DIV>\r\n";
    return out + "</BODY>\r\n</HTML>\r\n";
}

}  // namespace pelorin::demo
