// One result is six lines: picture, title, run time, description, tags and
// views. The parser reads them line by line, so each marker must stay on its
// own line, in this order, with upper-case tags and unquoted class names.
#include <algorithm>

#include "demo/SearchPages.h"
#include "demo/Text.h"

namespace pelorin::demo {
namespace {

// The title rule for br hides the <BR> that Entry puts after each title, so the break stays in the
// markup without adding a blank line to the page.
constexpr std::string_view kStyle = R"(<STYLE>
body{font-family:Arial,Helvetica,sans-serif;font-size:13px;margin:0;background:#fff;color:#333}
.masthead{background:#f3f3f3;border-bottom:1px solid #ccc;padding:10px 16px}
.logo{font-size:26px;font-weight:bold;letter-spacing:-1px;color:#000;margin-right:20px}
.logo span{background:#c00;color:#fff;border-radius:6px;padding:0 5px;margin-left:2px}
.masthead input[type=text]{width:320px;padding:3px}
.head{padding:8px 16px;background:#e8eef7;font-size:12px;color:#555}
.vEntry{display:flex;gap:12px;padding:10px 16px;border-bottom:1px solid #eee}
.vthumb img{border:1px solid #999;display:block}
.vtitle{font-size:14px;font-weight:bold}.vtitle a{color:#03c;text-decoration:none}
.vtitle br{display:none}
.runtime{color:#666;font-size:11px}
.vdesc{margin:3px 0;max-width:620px}
.vtagValue{font-size:11px;color:#666}.vtagValue a{color:#03c;margin-right:4px}
.vfacets{font-size:11px;color:#333}.grey{color:#888}
.pager{padding:14px 16px;font-size:13px}.pager a,.pager b{margin-right:6px}
.footer{border-top:1px solid #ccc;padding:10px 16px;color:#999;font-size:11px}
</STYLE>)";

// Pages count from 1. The query must arrive raw: it is encoded here, so an ampersand or space in
// it can't end the search_query value early.
std::string ResultsAddress(std::string_view query, int page) {
    return "/results?search_type=search_videos&search_query=" + PercentEncodeComponent(query) +
           "&search_sort=&search_category=0&page=" + std::to_string(page);
}

std::string Entry(const Video& v, std::string_view host) {
    const std::string watch = "/watch?v=" + v.id;
    std::string key = v.id;
    // The element id drops the hyphens, so "a-b-c" gives BeginvidDescabc, while data-id on the
    // same element keeps the identifier whole.
    std::erase(key, '-');
    std::string out = "<DIV class=vEntry>\r\n";
    out += "<DIV class=vthumb><A href=\"" + watch + "\"><IMG class=vimg120 src=\"http://" +
           std::string(host) + "/vi/" + v.id + "/2.jpg\" width=120 height=90></A></DIV>\r\n";
    out += "<DIV class=vinfo>\r\n";
    out += "<DIV class=vtitle><A href=\"" + watch + "\">" + v.title + "</A><BR></DIV>\r\n";
    out += "<DIV class=vdur><SPAN class=runtime> " + v.duration + "</SPAN></DIV>\r\n";
    out += "<DIV class=vdesc id=BeginvidDesc" + key + " data-id=" + v.id + ">" + v.description +
           "</DIV>\r\n";
    out += "<DIV class=vtagValue>";
    // A tag is encoded twice over, for its address and for its text. The line ends only after the
    // loop, so many tags share one line and a video without tags still has its tags line.
    for (const auto& tag : v.tags) {
        out += "<A href=\"/results?search_query=" + PercentEncodeComponent(tag) + "\">" +
               HtmlEscape(tag) + "</A> ";
    }
    out += "</DIV>\r\n";
    // The second closing tag ends the vinfo block; the entry's own block is closed by the return.
    out += "<DIV class=vfacets><SPAN class=grey>Views:</SPAN> " + WithThousands(v.views) +
           " </DIV></DIV>\r\n";
    return out + "</DIV>\r\n";
}

// Links up to five pages either side of the current one: page 8 of 20 shows 3 to 13, page 2 of 4
// shows 1 to 4. A page past the last gets Previous but no Next.
std::string Pager(std::string_view query, int page, int pages) {
    std::string out = "<DIV class=pager>Result Page: ";
    if (page > 1) out += "<A href=\"" + ResultsAddress(query, page - 1) + "\">Previous</A> ";
    for (int k = std::max(1, page - 5); k <= std::min(pages, page + 5); ++k) {
        out += k == page
                   ? "<B>" + std::to_string(k) + "</B> "
                   : "<A href=\"" + ResultsAddress(query, k) + "\">" + std::to_string(k) + "</A> ";
    }
    if (page < pages) out += "<A href=\"" + ResultsAddress(query, page + 1) + "\">Next</A>";
    return out + "</DIV>\r\n";
}

}  // namespace

std::string YoutubeResultsPage(const Catalog& catalog, std::string_view query, int page,
                               std::string_view host) {
    const auto all = catalog.Search(query);
    // Widened before multiplying, so a huge page number can't overflow int. Page 0 gives a
    // negative start, for which Slice returns nothing.
    const auto shown =
        Slice(all, static_cast<long long>(page - 1) * kYoutubePageSize, kYoutubePageSize);
    // Escaped for the title, the search box and the heading. Pager takes the raw query instead,
    // since entities would become part of its search addresses.
    const std::string q = HtmlEscape(query);
    std::string out =
        "<HTML>\r\n<HEAD>\r\n<META http-equiv=\"Content-Type\" content=\"text/html; "
        "charset=utf-8\">\r\n<TITLE>YouTube - " +
        q + "</TITLE>\r\n";
    out += std::string(kStyle) + "\r\n</HEAD>\r\n<BODY>\r\n";
    out +=
        "<DIV class=masthead><SPAN class=logo>You<SPAN>Tube</SPAN></SPAN>"
        "<FORM style=\"display:inline\" action=\"/results\" method=get>"
        "<INPUT type=hidden name=search_type value=search_videos>"
        "<INPUT type=text name=search_query value=\"" +
        q + "\"> <INPUT type=submit value=\"Search\"></FORM></DIV>\r\n";
    const long long first = static_cast<long long>(page - 1) * kYoutubePageSize;
    // Also reached when the search has matches but the page lies past them; the pager may then
    // still follow.
    if (shown.empty()) {
        out += "<DIV class=head>No videos found for <B>" + q + "</B></DIV>\r\n";
    } else {
        // With 20 to a page and 45 matches, page 3 has first = 40 and five rows, so it reads 41 -
        // 45 of about 45.
        out += "<DIV class=head>Results <B>" + std::to_string(first + 1) + "</B> - <B>" +
               std::to_string(first + static_cast<long long>(shown.size())) + "</B> of about <B>" +
               std::to_string(all.size()) + "</B> for <B>" + q + "</B></DIV>\r\n";
    }
    for (const Video* v : shown) out += Entry(*v, host);
    // Rounds up: at 20 to a page, 41 matches make 3 pages and none make 0.
    const int pages = static_cast<int>((all.size() + kYoutubePageSize - 1) / kYoutubePageSize);
    if (pages > 1) out += Pager(query, page, pages);
    out += "<DIV class=footer>&copy; 2008 YouTube, LLC &middot; Pelorin demo</DIV>\r\n";
    return out + "</BODY>\r\n</HTML>\r\n";
}

// Copies pointers only, so the videos must outlive the result.
std::vector<const Video*> Slice(const std::vector<const Video*>& all, long long first, int count) {
    if (first < 0 || first >= static_cast<long long>(all.size())) return {};
    const auto begin = all.begin() + first;
    // The distance left is compared before count is added, so the iterator never passes the end:
    // from 40 of 45 with count 20, five remain and the end is taken.
    const auto end = all.end() - begin > count ? begin + count : all.end();
    return {begin, end};
}

}  // namespace pelorin::demo
