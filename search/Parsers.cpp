#include "search/Parsers.h"

#include <cstdint>
#include <limits>

#include "search/Scanning.h"
#include "settings/Error.h"
#include "settings/Language.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

// How much of a page's text an error message quotes.
constexpr std::size_t kQuotedLimit = 60;

using F = ResultField;

std::string RemoveAll(std::string_view text, char c) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        if (ch != c) out += ch;
    }
    return out;
}

std::string_view LineAt(const PageLines& pages, int index) {
    return index >= 0 && index < pages.Count() ? pages[index] : std::string_view();
}

// Starts a row, lets `fill` set its fields and stores it; returns the stored
// row's key. A row whose filling fails is cancelled, so no half-built row
// stays in the table; the rows stored before it stay.
template <class Fill>
std::uint64_t AddRow(ResultTable& table, bool insert, Fill&& fill) {
    if (insert) {
        table.Insert();
    } else {
        table.Append();
    }
    try {
        fill(table);
        const std::uint64_t key = table.CurrentRow().key;
        table.Post();
        return key;
    } catch (...) {
        table.Cancel();
        throw;
    }
}

void ShowCount(SearchContext& context, std::string_view key) {
    context.SetStatusText(context.RunText(key) + std::to_string(context.TotalFound()));
}

void Pump(SearchContext& context) {
    context.ProcessMessages();
    context.ProcessMessages();
}

// Follows the marker chain of one result through the page text, each search
// starting where the one before it was found. Once a marker is missing the
// chain is broken and every later search gives 0.
class Chain {
  public:
    explicit Chain(const PageLines& pages) : pages_(pages) {}
    long Find(long from, std::string_view marker) {
        if (broken_) return 0;
        const long at = Bul2(pages_, from, marker);
        broken_ = at == 0;
        return at;
    }
    bool Complete() const { return !broken_; }
    std::string Cut(long start, long count) const {
        return pelorin::Cut(pages_.Text(), start, count);
    }
    std::string_view View(long start, long count) const {
        return CutView(pages_.Text(), start, count);
    }
    // The stretch tidied: into `into`, whose storage serves result after
    // result, or the stretch itself when tidying would leave it as it is.
    std::string_view Tidied(long start, long count, std::string& into) const {
        return MetinDuzenleView(View(start, count), into, !pages_.CharsetDeclared());
    }

  private:
    const PageLines& pages_;
    bool broken_ = false;
};

// --- YouTube, line by line ---

std::string CutDescription(const std::string& text, const std::string& video) {
    const long p = Pos(text, video + ">");
    const std::string rest = Cut(text, p + 12, static_cast<long>(text.size()) - 12);
    return Cut(rest, 1, Pos(rest, "<") - 1);
}

std::int32_t ViewCount(std::string_view line) {
    const long w = Pos(line, "Views:</SPAN> ");
    const long d = Pos(line, " </DIV><");
    return StrToInt(TrimControls(RemoveAll(Cut(line, w + 14, d - w - 13), ',')));
}

// Builds the row whose title line is line i; returns the view-count line.
int YoutubeRow(SearchContext& context, int i, const std::string& id, const std::string& picture) {
    const PageLines& pages = context.Pages();
    const std::uint64_t row = AddRow(context.Results(), true, [&](ResultTable& table) {
        table.SetString(F::SOURCE, "Youtube");
        table.SetString(F::RESIM, picture);
        table.SetString(F::VIDEO, id);
        const std::string_view title = LineAt(pages, i);
        const long q = Pos(title, "\">");
        const long e = Pos(title, "</A><BR");
        table.SetString(F::BASLIK, Cut(title, q + 2, e - q - 2));

        i = Bul(pages, i, "class=runtime>");
        const std::string_view duration = LineAt(pages, i);
        const long r = Pos(duration, "runtime>");
        const long s = Pos(duration, "</SPAN>");
        // The duration alone: the field's ten characters would keep only a
        // label before it.
        table.SetString(F::SURE, Cut(duration, r + 9, s - r - 9));

        i = Bul(pages, i, "BeginvidDesc" + std::string(TrimControls(RemoveAll(id, '-'))));
        table.SetString(F::TANIM, TrimControls(LineAt(pages, i)));
        table.SetString(F::TANIM,
                        CutDescription(table.AsString(F::TANIM), table.AsString(F::VIDEO)));

        i = Bul(pages, i, "vtagValue>");
        table.SetString(F::TAGS, TabCoz(LineAt(pages, i)));

        i = Bul(pages, i, "Views:</SPAN>");
        table.SetInteger(F::HIT, ViewCount(LineAt(pages, i)));
    });
    // The row is listed at once; its picture follows when it comes.
    if (context.PictureOption()) context.ResimYukle(row);
    return i;
}

// --- Google Video and Milliyet, by positions in the page text ---

// One result's texts: stretches of the page, or of the tidying buffers.
struct Found {
    std::string_view picture, id, title, description;
    long end = 0;  // where the next result is searched from
};

// Tidied texts are written here; one set serves a whole page.
struct TidyBuffers {
    std::string id, title, description;
};

Found GoogleResult(Chain& chain, long p, TidyBuffers& buffers) {
    Found r;
    const long image = chain.Find(p, "<IMG");
    long s = chain.Find(image, "src=\"");
    long e = chain.Find(s, "\">");
    r.picture = chain.View(s + 5, e - s - 5);
    const long link = chain.Find(e, "href=");
    s = chain.Find(link, "docid%3D");
    e = chain.Find(s, "%26");
    r.id = chain.View(s + 8, e - s - 8);
    // The character right after the tag's ">" is dropped.
    const long t = chain.Find(e, "\">") + 3;
    const long f = chain.Find(t, "</A>");
    r.title = chain.Tidied(t, f - t, buffers.title);
    const long g = chain.Find(f, "<DIV class=snippet>");
    r.end = chain.Find(g, "</DIV>");
    r.description = chain.Tidied(g + 19, r.end - g - 19, buffers.description);
    return r;
}

Found MilliyetResult(Chain& chain, long p, TidyBuffers& buffers) {
    Found r;
    const long s = chain.Find(p, "src=\"");
    const long j = chain.Find(s, ".jpg");
    r.picture = chain.View(s + 5, j - s - 1);  // ".jpg" included
    const long i = chain.Find(j, "id=");
    const long k = chain.Find(i, "\"><");
    r.id = chain.Tidied(i + 3, k - i - 3, buffers.id);
    const long h = chain.Find(k, "<H5>");
    long q = chain.Find(h, "\">");
    const long f = chain.Find(q, "</A>");
    r.title = chain.Tidied(q + 2, f - q - 2, buffers.title);
    q = chain.Find(f, "\">");
    r.end = chain.Find(q, "</A>");
    r.description = chain.Tidied(q + 2, r.end - q - 2, buffers.description);
    return r;
}

// The number of results the page announces (0 when it announces none) and
// the position of the blank that ends it.
struct Announced {
    std::int32_t total = 0;
    long end = 0;
};

Announced AnnouncedTotal(const PageLines& pages) {
    Chain chain(pages);
    const long a = chain.Find(1, "results_bottom2>Toplam");
    const long s = chain.Find(a, "<STRONG>");
    const long b = chain.Find(s, " ");
    if (!chain.Complete()) return {};
    const std::string number = chain.Cut(s + 8, b - s - 8);
    return {number.empty() ? 0 : StrToInt(number), b};
}

long PageLength(const PageLines& pages) { return static_cast<long>(pages.Text().size()); }

// A row that cannot be built raises its error, unless the page was cut short:
// then it is dropped (the one the page ends in cannot be whole) and the scan
// goes on, so that no error box follows a stop.
bool ParseYoutube(SearchContext& context, bool cut) {
    const PageLines& pages = context.Pages();
    int rows = 0;
    std::string picture;
    for (int i = 0; i < pages.Count(); ++i) {
        const std::string_view line = pages[i];
        const long a = Pos(line, "watch?v=");
        if (a == 0) continue;
        if (const long v = Pos(line, "class=vimg")) {
            picture = Cut(line, v + 19, Pos(line, ".jpg\"") - v - 15);
        }
        if (Pos(line, "<BR") == 0) continue;
        try {
            i = YoutubeRow(context, i, Cut(line, a + 8, 11), picture);
        } catch (const PelorinError&) {
            if (!cut) throw;
            continue;
        }
        ++rows;
    }
    context.TotalFound() += rows;
    ShowCount(context, "Find");
    return rows > 0;
}

// One loop for the sources read by positions in the page text: `read`
// finds a result from where the one before it ended, starting at `p`; each
// becomes a row of `source`. `more`, asked after each row, may end the page
// early. Returns the number of rows.
template <class Read, class More>
int ReadRows(SearchContext& context, long p, std::string_view source, Read read, More more) {
    const PageLines& pages = context.Pages();
    int rows = 0;
    long loop = 1;
    TidyBuffers buffers;
    while (loop < PageLength(pages)) {
        Pump(context);
        Chain chain(pages);
        const Found r = read(chain, p, buffers);
        if (!chain.Complete()) break;
        loop = p = r.end;
        AddRow(context.Results(), false, [&](ResultTable& table) {
            table.SetString(F::RESIM, r.picture);
            table.SetString(F::BASLIK, r.title);
            table.SetString(F::VIDEO, r.id);
            table.SetString(F::SOURCE, source);
            table.SetString(F::TANIM, r.description);
            // SURE and HIT stay as a new row has them: empty and 0.
        });
        ++rows;
        if (!more()) break;
    }
    context.TotalFound() += rows;
    ShowCount(context, "find");
    return rows;
}

bool ParseGoogle(SearchContext& context) {
    const long start = Bul2(context.Pages(), 1, "Results for");
    return ReadRows(context, start, "Google", GoogleResult, [] { return true; }) > 0;
}

// The page announces how many results the search has; the run asks for no
// page after the one that reaches that number.
bool ParseMilliyet(SearchContext& context) {
    const auto [announced, end] = AnnouncedTotal(context.Pages());
    if (announced == 0) return false;
    const long start = Bul2(context.Pages(), end, "results_main");
    // A structured binding is captured through a copy of its own: not every
    // compiler here captures one directly.
    const auto total = announced;
    const int rows = ReadRows(context, start, "Milliyet", MilliyetResult,
                              [&] { return ++context.MilliyetTaken() < total; });
    return rows > 0 && context.MilliyetTaken() < announced;
}

}  // namespace

bool SayfaCoz(SearchContext& context) { return ParseYoutube(context, false); }

bool SayfaCozCut(SearchContext& context) { return ParseYoutube(context, true); }

bool Analiz_Google(SearchContext& context) { return ParseGoogle(context); }

bool Analiz_Milliyet(SearchContext& context) { return ParseMilliyet(context); }

std::int32_t StrToInt(std::string_view text) {
    // The text comes from a page: the message quotes it cut short and with
    // its control bytes written out.
    const auto invalid = [&] {
        return PelorinError("'" + QuotedForMessage(text, kQuotedLimit) +
                            "' is not a valid integer value");
    };
    size_t i = 0;
    const bool negative = !text.empty() && text[0] == '-';
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) i = 1;
    if (i == text.size()) throw invalid();
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') throw invalid();
        value = value * 10 + (text[i] - '0');
        if (value > kLimit) throw invalid();
    }
    if (!negative && value == kLimit) throw invalid();
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace pelorin
