/*
 * Searches several live sources at once for one text, with all of them filling the same context.
 * AllLive makes a search for each source that is ready, Steps hands them out to be run together,
 * and Ended, called after the run, throws if some failed. KeptErrors wraps each search so that its
 * error stops that source alone. SearchAllLive takes these steps in order; a caller of
 * AllLiveSearch has to do so itself.
 */
#include "search/AllLive.h"

#include <memory>
#include <optional>
#include <vector>

#include "search/LiveSearch.h"
#include "search/SearchContext.h"
#include "search/Sources.h"
#include "settings/Language.h"

namespace pelorin {
namespace {

// The search's context as the sources see it: the one table and stop flag,
// and status texts that keep the note about a source left out in front.
class SharedContext : public SearchContext {
  public:
    // Only a reference is kept, so the inner context must outlive this one.
    explicit SharedContext(SearchContext& inner) : inner_(inner) {}
    void SetNote(std::string note) { note_ = std::move(note); }

    PageLines& Pages() override { return inner_.Pages(); }
    ResultTable& Results() override { return inner_.Results(); }
    int& TotalFound() override { return inner_.TotalFound(); }
    int& MilliyetTaken() override { return inner_.MilliyetTaken(); }
    std::atomic<bool>& StopRequested() override { return inner_.StopRequested(); }
    std::string SearchSource() const override { return inner_.SearchSource(); }
    std::string LangCode() const override { return inner_.LangCode(); }
    const IniFile& Settings() const override { return inner_.Settings(); }
    bool PictureOption() const override { return inner_.PictureOption(); }
    std::string StatusText() const override { return inner_.StatusText(); }
    // StatusText returns the inner text with the note already in it. With the note "N: ", writing
    // back a text that was read here would give "N: N: " in front.
    void SetStatusText(const std::string& text) override { inner_.SetStatusText(note_ + text); }
    void ProcessMessages() override { inner_.ProcessMessages(); }
    void LoadPicture(std::uint64_t row) override { inner_.LoadPicture(row); }
    LiveFilters ChosenFilters() const override { return inner_.ChosenFilters(); }
    LiveRun& Live() override { return inner_.Live(); }

  private:
    SearchContext& inner_;
    std::string note_;
};

// One source's search beside the others: an error ends it and is kept.
class KeptErrors : public ApiSteps {
  public:
    KeptErrors(std::string_view source, std::unique_ptr<ApiSteps> search)
        : source_(source), search_(std::move(search)) {}

    std::optional<std::string> Next() override {
        // After a failure the search is not asked again; the runner sees an empty answer in place
        // of the error.
        if (failure_) return std::nullopt;
        return Guard([&] { return search_->Next(); });
    }
    void Take(const ApiReply& reply) override {
        Guard([&] {
            search_->Take(reply);
            // Guard hands on what its step returns, so Take supplies an empty value that nobody
            // reads.
            return std::optional<std::string>();
        });
    }

    const std::optional<std::string>& Failure() const { return failure_; }
    std::string_view Source() const { return source_; }

  private:
    template <class Step>
    std::optional<std::string> Guard(Step&& step) {
        try {
            return step();
        } catch (const std::exception& error) {
            // Only the text is kept, for Ended to report. Something thrown that is not a
            // std::exception still passes through to the runner.
            failure_ = error.what();
        }
        return std::nullopt;
    }

    std::string_view source_;
    std::unique_ptr<ApiSteps> search_;
    std::optional<std::string> failure_;
};

// The searches hold the shared context, which goes after them.
class AllLive : public ApiSearch {
  public:
    AllLive(SearchContext& context, const IniFile& settings, std::string_view text)
        : shared_(context) {
        // The note is known once every source has been asked; the searches
        // start only then, so every status text carries it.
        bool leftOut = false;
        for (const Source& source : Sources()) {
            // A source without steps has nothing to run, and an aggregate one is passed over so
            // that no combined search is started inside this one.
            if (!source.steps || source.aggregate) continue;
            try {
                searches_.push_back(std::make_unique<KeptErrors>(
                    source.name, source.steps(shared_, settings, text)));
            } catch (const SourceNotReady&) {
                // Only a source that is not ready is left out. Another exception leaves the
                // constructor, and then no search runs at all.
                leftOut = true;
            }
        }
        if (leftOut) {
            shared_.SetNote(ReadLangText(settings, context.LangCode(), "alllivenokey"));
            context.SetRunNote(ReadLangText(settings, context.LangCode(), "alllivenokey"));
            // Puts the note in front of the status that stands now, without waiting for a source
            // to set the next one. The text comes from the inner context and goes out through the
            // shared one, which adds the note.
            shared_.SetStatusText(context.StatusText());
        }
    }

    // The pointers are to the wrappers and not to the bare searches, so errors are caught. They
    // are valid only as long as this object lives.
    std::vector<ApiSteps*> Steps() override {
        std::vector<ApiSteps*> running;
        for (const auto& search : searches_) running.push_back(search.get());
        return running;
    }

    // Throws only after the run, so what the other sources have put into the shared context stays
    // there.
    void Ended() override {
        std::vector<SourceErrors::Failure> failures;
        for (const auto& search : searches_) {
            if (search->Failure())
                failures.push_back({std::string(search->Source()), *search->Failure()});
        }
        // Sources left out as not ready do not count: with three sources, one not ready and two
        // failed, 2 equals 2 and the whole run has failed. The sizes are compared before the list
        // is moved from.
        if (!failures.empty()) {
            // Every source that ran failed: the run failed, not only some of its sources.
            const bool all = failures.size() == searches_.size();
            throw SourceErrors(std::move(failures), all);
        }
    }

  private:
    SharedContext shared_;
    std::vector<std::unique_ptr<KeptErrors>> searches_;
};

}  // namespace

std::unique_ptr<ApiSearch> AllLiveSearch(SearchContext& context, const IniFile& settings,
                                         std::string_view text) {
    return std::make_unique<AllLive>(context, settings, text);
}

void SearchAllLive(SearchContext& context, const IniFile& settings, std::string_view text,
                   ApiFetcher& fetcher) {
    AllLive search(context, settings, text);
    // The stop flag is the context's own, the same one the sources see through SharedContext, so
    // one stop request reaches both the fetcher and the searches.
    fetcher.RunTogether(search.Steps(), context.StopRequested());
    search.Ended();
}

}  // namespace pelorin
