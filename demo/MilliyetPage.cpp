// The parser reads the announced total after "results_bottom2>Toplam" and
// "<STRONG>" up to the next blank, then walks each result's chain: picture
// address up to ".jpg", the number between "id=" and "\"><", the title after
// "<H5>", the description in the next link. The page is code page 1254.
#include "demo/SearchPages.h"
#include "demo/Text.h"
#include "demo/VideoNumbers.h"
#include "settings/text/Codec.h"

namespace pelorin::demo {
namespace {

// The style names results_bottom2 too, but followed by "{", so it can't be mistaken for the
// parser's "results_bottom2>Toplam".
constexpr std::string_view kStyle = R"(<STYLE>
body{font-family:Verdana,Tahoma,sans-serif;font-size:12px;margin:0;background:#f4f4f4;color:#222}
.header{background:#d4001a;color:#fff;padding:10px 18px;font-size:24px;font-weight:bold}
.header span{font-weight:normal;color:#ffd8dc;margin-left:4px}
.results_bottom2{padding:8px 18px;background:#fff;border-bottom:1px solid #ddd}
.results_main{display:flex;flex-wrap:wrap;gap:14px;padding:14px 18px}
.item{width:170px;background:#fff;border:1px solid #ddd;padding:8px}
.item img{width:160px;height:120px;display:block}
.item h5{font-size:13px;margin:6px 0 4px}.item h5 a{color:#d4001a;text-decoration:none}
.item p{margin:0;font-size:11px}.item p a{color:#555;text-decoration:none}
.pages{padding:4px 18px 18px}.pages a,.pages b{margin-right:8px}
</STYLE>)";

std::string Address(std::string_view query, int page) {
    // The query is turned into code page 1254 before it is encoded, to match the page's charset:
    // "çorba" becomes "%E7orba", where UTF-8 would give "%C3%A7orba".
    return "/videolar.asp?page=" + std::to_string(page) +
           "&kanal=&aranacak=" + PercentEncodeComponent(codec::Cp1254FromUtf8(query));
}

std::string Entry(const Video& v, std::string_view host) {
    const std::string link = "<A href=\"/izle.asp?id=" + std::to_string(MilliyetNumber(v)) + "\">";
    std::string out = "<DIV class=item>\r\n";
    out += link + "<IMG src=\"http://" + std::string(host) + "/vi/" + v.id +
           "/3.jpg\" border=0></A>\r\n";
    // The empty link is there for the parser: after the picture address it needs a number closed
    // by "\"><", and the title's own link is followed by text instead. Dropping it as useless
    // markup would break the chain.
    out += "<A href=\"/izle.asp?id=" + std::to_string(MilliyetNumber(v)) + "\"></A><H5>" + link +
           TitleEscape(v.title) + "</A></H5>\r\n";
    out += "<P>" + link + v.description + "</A></P>\r\n";
    return out + "</DIV>\r\n";
}

std::string Pages(std::string_view query, int page, int pages) {
    std::string out = "<DIV class=pages>Sayfa: ";
    // Lists at most 20 pages, however many there are; the current one is bold and has no link.
    for (int k = 1; k <= pages && k <= 20; ++k) {
        out += k == page ? "<B>" + std::to_string(k) + "</B>"
                         : "<A href=\"" + Address(query, k) + "\">" + std::to_string(k) + "</A>";
    }
    return out + "</DIV>\r\n";
}

}  // namespace

std::string MilliyetResultsPage(const Catalog& catalog, std::string_view query, int page,
                                std::string_view host) {
    const auto all = catalog.Search(query);
    const auto shown =
        Slice(all, static_cast<long long>(page - 1) * kMilliyetPageSize, kMilliyetPageSize);
    const std::string q = HtmlEscape(query);
    std::string out =
        "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=windows-1254\">\r\n<TITLE>Milliyet Video - " +
        q + "</TITLE>\r\n";
    out += std::string(kStyle) + "\r\n</HEAD>\r\n<BODY>\r\n";
    out += "<DIV class=header>milliyet<SPAN>video</SPAN></DIV>\r\n";
    // The blank after the number is what ends it for the parser, and the class stays unquoted
    // because the marker has no quote before ">".
    out += "<DIV class=results_bottom2>Toplam <STRONG>" + std::to_string(all.size()) +
           " </STRONG>video bulundu &middot; Aranan: <B>" + q + "</B></DIV>\r\n";
    out += "<DIV class=results_main>\r\n";
    for (const Video* v : shown) out += Entry(*v, host);
    out += "</DIV>\r\n";
    // Rounds up, so a partly filled last page counts: with a page size of 10, 21 hits give 30 / 10
    // = 3. No hits give 0, and the page list is left out.
    const int pages = static_cast<int>((all.size() + kMilliyetPageSize - 1) / kMilliyetPageSize);
    if (pages > 1) out += Pages(query, page, pages);
    out += "</BODY>\r\n</HTML>\r\n";
    // Converted once, at the very end, because all the pieces are joined as UTF-8. The queries in
    // page links are already percent-encoded ASCII by then and pass through unchanged.
    return codec::Cp1254FromUtf8(out);
}

}  // namespace pelorin::demo
