#include "search/SearchRun.h"

#include <algorithm>
#include <array>
#include <ctime>
#include <exception>
#include <utility>

#include "search/AllLive.h"
#include "search/Sources.h"
#include "settings/Error.h"
#include "settings/Language.h"
#include "settings/SettingsTable.h"
#include "settings/net/NetworkReason.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

constexpr int kMaxPages = 49;

// Code page 1254 byte and its form in the address: the Turkish letters as
// their UTF-8 bytes in percent form. '#' is encoded too: left as it is, it
// would end the address, and every page would be asked for without its
// query from there on.
constexpr std::array<ByteForm, 19> kEncoding = {{
    {'"', "%22"},
    {' ', "+"},
    {'\xF6', "%C3%B6"},  // ö
    {'\xE7', "%C3%A7"},  // ç
    {'\xFD', "%C4%B1"},  // ı
    {'\xFE', "%C5%9F"},  // ş
    {'\xF0', "%C4%9F"},  // ğ
    {'\xFC', "%C3%BC"},  // ü
    {'\xD6', "%C3%96"},  // Ö
    {'\xC7', "%C3%87"},  // Ç
    {'\xDE', "%C5%9E"},  // Ş
    {'\xDD', "%C4%B0"},  // İ
    {'\xD0', "%C4%9E"},  // Ğ
    {'\xDC', "%C3%9C"},  // Ü
    {'#', "%23"},
    // The bytes that mean something in a query: as they are, "&" and "="
    // would split the text into parameters, "+" would read as a blank and
    // "%" would start an escape.
    {'&', "%26"},
    {'+', "%2B"},
    {'%', "%25"},
    {'=', "%3D"},
}};

// The query's own delimiters, for a source that sends its letters as code
// page bytes (the loader escapes those).
constexpr std::array<ByteForm, 5> kDelimiters = {{
    {'&', "%26"},
    {'+', "%2B"},
    {'%', "%25"},
    {'#', "%23"},
    {'=', "%3D"},
}};

void Pump(MessagePump& pump, int times) {
    for (int i = 0; i < times; ++i) pump.ProcessMessages();
}

}  // namespace

Hosts Hosts::Read(const IniFile& ini) {
    // A missing entry is written back as a template for the user. When that
    // write fails (a folder or file that may not be written), the default is
    // used all the same: the hosts are not worth ending the start-up for.
    const auto read = [&](std::string_view key) {
        const Setting* row = FindSetting("HOSTS", key);
        const std::string_view fallback = row ? row->fallback : kDemoDefault;
        try {
            return ini.ReadOrStoreDefault("HOSTS", key, fallback);
        } catch (const PelorinError&) {
            return std::string(fallback);
        }
    };
    Hosts hosts;
    hosts.maker = read("Maker");
    for (const Source& source : Sources()) {
        if (source.kind == SourceKind::ResultPages && !source.aggregate) {
            hosts.sites.emplace(source.name, read(source.hostKey));
        }
    }
    return hosts;
}

Hosts Hosts::AllAt(const std::string& host) {
    Hosts hosts;
    hosts.maker = host;
    for (const Source& source : Sources()) {
        if (source.kind == SourceKind::ResultPages && !source.aggregate) {
            hosts.sites.emplace(source.name, host);
        }
    }
    return hosts;
}

std::string_view Hosts::Site(std::string_view source) const {
    const auto found = sites.find(source);
    return found == sites.end() ? std::string_view() : std::string_view(found->second);
}

std::string EncodeQuery(std::string_view text) {
    const std::string table = ReplaceBytes(text, kEncoding);
    // Any other letter beyond ASCII goes as its UTF-8 bytes too, as the
    // Turkish ones do: a site that reads UTF-8 cannot read a code page byte.
    const bool rest = std::any_of(table.begin(), table.end(),
                                  [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (!rest) return table;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(table.size() * 2);
    std::string utf8;
    for (const char c : table) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        utf8.clear();
        codec::AppendUtf8(utf8, codec::CodePointOf(byte));
        for (const char u : utf8) {
            const auto b = static_cast<unsigned char>(u);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        }
    }
    return out;
}

std::string EncodeDelimiters(std::string_view text) { return ReplaceBytes(text, kDelimiters); }

const std::string& SearchContext::RunText(std::string_view key) {
    const std::string lang = LangCode();
    for (const RunTextEntry& entry : runTexts_) {
        if (entry.key == key && entry.langCode == lang) return entry.text;
    }
    std::string text = ReadLangText(Settings(), lang, key);
    return runTexts_.emplace_back(RunTextEntry{lang, std::string(key), std::move(text)}).text;
}

std::string RunStatusText(const IniFile& ini, std::string_view langCode, RunState state,
                          int found) {
    const auto text = [&](std::string_view key) { return PeekLangText(ini, langCode, key); };
    if (state == RunState::Started) return text("Start");
    const std::string count = text("Find") + std::to_string(found);
    switch (state) {
        case RunState::Complete:
            return count + text("Stop");  // the settings' text brings its separator
        case RunState::Stopped:
            return count + " - " + text("Stopped");
        case RunState::Failed:
            return count + " - " + text("Failed");
        default:
            return count;
    }
}

SearchRun::SearchRun(SearchContext& context, SearchRunView& view, Browser& web1, Hosts hosts)
    : context_(context), view_(view), web1_(web1), hosts_(std::move(hosts)) {}

SearchRun::~SearchRun() = default;

bool SearchRun::MoveByEvents(const EventsMaker& events, Ended ended) {
    auto pageEvents = events();
    if (!web1_.MoveByEvents(*pageEvents, [this] { PageLoaded(); })) return false;
    pageEvents_ = std::move(pageEvents);
    apiEvents_ = events();
    apiRequests_ = std::make_unique<ApiRequests>(*apiEvents_);
    ended_ = std::move(ended);
    return true;
}

// A new search empties the table and remembers its text and filters; "more
// results" goes on from them, into the rows there are.
const Source* SearchRun::Begin(bool more) {
    const IniFile& ini = context_.Settings();
    view_.SetAnimation(true);
    context_.SetStatusText(ReadLangText(ini, context_.LangCode(), "Start"));
    context_.StopRequested() = false;
    context_.ForgetRunTexts();
    context_.SetRunNote({});
    LiveRun& live = context_.Live();
    encoded_ = EncodeQuery(more ? live.text : view_.SearchBoxText());
    view_.ShowStopPicture(true);
    if (!ended_) Pump(view_, 3);
    if (!more) {
        context_.Results().Close();
        context_.Results().Open();
        context_.TotalFound() = 0;
        context_.MilliyetTaken() = 0;
        live = LiveRun{.source = context_.SearchSource(),
                       .text = view_.SearchBoxText(),
                       .filters = context_.ChosenFilters(),
                       .next = {},
                       .continuing = false};
        live.filters.now = static_cast<std::int64_t>(std::time(nullptr));
    }
    live.continuing = more;
    context_.SetRunState(RunState::Started);
    // A source the table does not know searches nothing.
    k_ = 1;
    const Source* source = FindSource(live.source);
    if (source && source->kind == SourceKind::Api && !more) {
        ApplyLiveOrder(context_.Results(), live.filters);
    }
    return source;
}

void SearchRun::Finish() {
    view_.ShowStopPicture(false);
    if (!ended_) Pump(view_, 3);
    const std::string stop = ReadLangText(context_.Settings(), context_.LangCode(), "Stop");
    context_.SetStatusText(context_.StatusText() + stop);
    context_.SetRunState(context_.StopRequested() ? RunState::Stopped : RunState::Complete);
    view_.SetAnimation(false);
}

// Back to idle before the error reaches the user; the status text keeps
// what it showed, and the state says the run failed.
void SearchRun::Failed() {
    view_.ShowStopPicture(false);
    view_.SetAnimation(false);
    running_ = false;
    context_.SetRunState(RunState::Failed);
}

bool SearchRun::Start() {
    if (running_) return false;
    if (view_.SearchBoxText().empty()) return false;
    return Run(false);
}

bool SearchRun::More() {
    if (running_ || !context_.Live().HasMore()) return false;
    return Run(true);
}

bool SearchRun::Run(bool more) {
    running_ = true;
    if (ended_) {
        try {
            source_ = Begin(more);
            if (source_ && source_->kind == SourceKind::ResultPages) {
                LoadPages();
            } else if (source_ && source_->kind == SourceKind::Api) {
                const std::string text = context_.Live().text;
                apiSearch_ =
                    source_->aggregate
                        ? AllLiveSearch(context_, context_.Settings(), text)
                        : OneApiSearch(source_->steps(context_, context_.Settings(), text));
                apiRequests_->Begin(apiSearch_->Steps(), context_.StopRequested(),
                                    [this](std::exception_ptr error) { ApiEnded(error); });
            } else {
                EndByEvents(nullptr);
            }
        } catch (...) {
            EndByEvents(std::current_exception());
        }
        return true;
    }
    std::exception_ptr failures;
    try {
        const Source* source = Begin(more);
        if (source && source->kind == SourceKind::ResultPages) {
            PageLoop(*source);
        } else if (source && source->kind == SourceKind::Api) {
            curlFetcher_.SetWait(&view_, &context_.StopRequested());
            try {
                source->api(context_, context_.Settings(), context_.Live().text, *fetcher_);
            } catch (const SourceErrors& errors) {
                // Every source that searched failed: so did the run.
                if (errors.AllFailed()) throw;
                // Sources that failed beside others: the run itself ended
                // as usual, and their errors follow.
                failures = std::current_exception();
            }
        }
        Finish();
    } catch (...) {
        Failed();
        throw;
    }
    running_ = false;
    if (failures) std::rethrow_exception(failures);
    return true;
}

void SearchRun::Stop() {
    context_.StopRequested() = true;
    if (!running_ || !ended_) return;
    try {
        if (awaitingPage_) {
            // The page in progress, as far as it arrived.
            awaitingPage_ = false;
            ParsePage(web1_.ReadyState() != 4);
            EndByEvents(nullptr);
        } else if (apiRequests_->Running()) {
            apiRequests_->Stop();
        }
    } catch (...) {
        EndByEvents(std::current_exception());
    }
}

// Pages that end at once (a load that cannot start) are taken here, one
// after the other; every other page's end comes as an event.
void SearchRun::LoadPages() {
    const PageClient& client = *source_->pages;
    const std::string_view site = hosts_.Site(source_->name);
    for (;;) {
        web1_.Navigate(client.address(site, encoded_, view_.SearchBoxText(), k_));
        if (web1_.ReadyState() != 4) {
            awaitingPage_ = true;
            return;
        }
        if (!ParsePage(false)) return EndByEvents(nullptr);
    }
}

void SearchRun::PageLoaded() {
    if (!running_ || !awaitingPage_) return;
    awaitingPage_ = false;
    try {
        if (ParsePage(false)) return LoadPages();
        EndByEvents(nullptr);
    } catch (...) {
        EndByEvents(std::current_exception());
    }
}

void SearchRun::ApiEnded(std::exception_ptr error) {
    if (error) return EndByEvents(error);
    // Sources that failed beside others: the run itself ended as usual,
    // and their errors follow.
    std::exception_ptr kept;
    try {
        apiSearch_->Ended();
    } catch (const SourceErrors& errors) {
        // Every source that searched failed: so did the run.
        if (errors.AllFailed()) return EndByEvents(std::current_exception());
        kept = std::current_exception();
    } catch (...) {
        return EndByEvents(std::current_exception());
    }
    EndByEvents(nullptr, kept);
}

// An error ends the run as a failure; none, as usual, with the errors kept
// for the end.
void SearchRun::EndByEvents(std::exception_ptr error, std::exception_ptr kept) {
    awaitingPage_ = false;
    if (!error) {
        try {
            Finish();
        } catch (...) {
            error = std::current_exception();
        }
    }
    if (error) Failed();
    running_ = false;
    apiSearch_.reset();
    ended_(error ? error : kept);
}

std::string SearchRun::PageAddress(std::string_view source, const std::string& encoded,
                                   int k) const {
    const Source* entry = FindSource(source);
    if (!entry || entry->kind != SourceKind::ResultPages) return {};
    // The box is read anew for every page: a source may send it as typed.
    return entry->pages->address(hosts_.Site(source), encoded, view_.SearchBoxText(), k);
}

void SearchRun::PageLoop(const Source& source) {
    const PageClient& client = *source.pages;
    // The source and its host stay for the run; the box is read anew for
    // every page, as PageAddress does.
    const std::string_view site = hosts_.Site(source.name);
    source_ = &source;
    view_.ProcessMessages();
    for (;;) {
        web1_.Navigate(client.address(site, encoded_, view_.SearchBoxText(), k_));
        WaitForPage(web1_, view_, &context_.StopRequested());
        // A stop while the page loads: it is parsed as far as it arrived,
        // which may end inside a result.
        if (!ParsePage(context_.StopRequested() && web1_.ReadyState() != 4)) break;
    }
}

// A page whose host was never reached has no results to give: the run fails
// with the reason, rather than parse an error page into no rows.
void SearchRun::CheckPageReached() const {
    const IniFile& ini = context_.Settings();
    // No request went out: another user's program listens there.
    if (const std::string refused = web1_.RefusedPeer(); !refused.empty()) {
        throw PelorinError(ReadLangText(ini, context_.LangCode(), "loopbackother") + refused);
    }
    if (const int code = web1_.UnreachedCode(); code != 0) {
        throw PelorinError(ReadLangText(ini, context_.LangCode(), "siteunreachable") +
                           std::string(hosts_.Site(source_->name)) + " (" +
                           NetworkReason(ini, context_.LangCode(), code) + ")");
    }
}

// Page k_ has been loaded (or cut short by a stop): it is parsed, and the
// run goes on to the next page while the parser wants one, none is stopped
// and there are pages left.
bool SearchRun::ParsePage(bool cut) {
    CheckPageReached();
    const PageClient& client = *source_->pages;
    const auto parseCut = client.parseCut ? client.parseCut : client.parse;
    if (web1_.TakeDocument(document_)) {
        context_.Pages().Take(document_);
        context_.Pages().SetCharsetDeclared(web1_.DeclaresCharset());
    }
    const bool more = cut ? parseCut(context_) : client.parse(context_);
    view_.PageParsed(k_, more);
    return more && !context_.StopRequested() && ++k_ <= kMaxPages;
}

}  // namespace pelorin
