/*
 * Keeps an ordered list of downloads and runs the waiting ones through the tool, a limited number
 * at a time. Add, Retry and Restore make items wait and call StartWaiting; StartRun pairs an item
 * with a tool process, Readable passes on its progress, and EndRun records the result and calls
 * StartWaiting again, so that an ending makes room for the next. Downloads made elsewhere are only
 * followed here, through the External methods. Changes of state are written to the store, from
 * which Restore rebuilds the list.
 */
#include "library/DownloadQueue.h"

#include <algorithm>
#include <cerrno>

namespace pelorin {

std::int64_t MemoryDownloadStore::AddDownload(const DownloadItem& item) {
    rows_.push_back(item);
    rows_.back().id = ++last_;
    return last_;
}

void MemoryDownloadStore::UpdateDownload(const DownloadItem& item) {
    for (DownloadItem& row : rows_) {
        if (row.id == item.id) row = item;
    }
}

void MemoryDownloadStore::RemoveDownload(std::int64_t id) {
    std::erase_if(rows_, [&](const DownloadItem& row) { return row.id == id; });
}

// Names its item by id and not by address, since items_ moves its elements when it grows or loses
// one.
struct DownloadQueue::Run {
    std::int64_t id;
    std::unique_ptr<ToolDownload> tool;
};

DownloadQueue::DownloadQueue(DownloadQueueSetup setup, DownloadStore& store,
                             DownloadQueueView& view)
    : setup_(std::move(setup)), store_(&store), view_(view) {}

// Suspends instead of cancelling, so that unfinished tool downloads can be resumed. Suspend writes
// to the store and calls the view, so both must outlive the queue.
DownloadQueue::~DownloadQueue() { Suspend(); }

void DownloadQueue::Restore() {
    items_ = store_->LoadDownloads();
    for (DownloadItem& item : items_) {
        if (item.state != DownloadState::Running) continue;
        // A site's own file went with the closed program; the tool goes on from its files.
        item.state = item.external ? DownloadState::Cancelled : DownloadState::Waiting;
        if (item.external) item.outcome = ToolOutcome::kCancelled;
        Store(item);
    }
    view_.DownloadsChanged();
    StartWaiting();
}

// The store gives the id, so it comes before the list. With a free place the download starts
// inside this call, and may even have failed when the id is returned.
std::int64_t DownloadQueue::Add(DownloadItem item) {
    item.state = DownloadState::Waiting;
    item.id = store_->AddDownload(item);
    items_.push_back(std::move(item));
    view_.DownloadsChanged();
    const std::int64_t id = items_.back().id;
    StartWaiting();
    return id;
}

void DownloadQueue::Cancel(std::int64_t id) {
    DownloadItem* item = Item(id);
    if (!item) return;
    if (item->external) {
        // The cancel may end the line at once, and so change the list of cancels.
        std::function<void()> cancel;
        for (const auto& [line, call] : externalCancels_) {
            if (line == id && item->state == DownloadState::Running) cancel = call;
        }
        // The line stays Running until ExternalEnded is called for it; nothing is changed here.
        if (cancel) cancel();
        return;
    }
    if (item->state == DownloadState::Running) {
        const auto run = std::find_if(runs_.begin(), runs_.end(),
                                      [&](const std::unique_ptr<Run>& r) { return r->id == id; });
        if (run != runs_.end()) (*run)->tool->Cancel();
        EndRun(*item);
    } else if (item->state == DownloadState::Waiting) {
        // Partial files of an earlier run go with it.
        std::error_code ec;
        // The error_code form does not throw: a folder that cannot be deleted does not stop the
        // cancel.
        if (!item->workFolder.empty()) std::filesystem::remove_all(item->workFolder, ec);
        item->workFolder.clear();
        item->state = DownloadState::Cancelled;
        item->outcome = ToolOutcome::kCancelled;
        Store(*item);
        view_.DownloadChanged(id);
        StartWaiting();
    }
}

void DownloadQueue::Retry(std::int64_t id) {
    DownloadItem* item = Item(id);
    if (!item || item->external ||
        (item->state != DownloadState::Failed && item->state != DownloadState::Cancelled)) {
        return;
    }
    // The item keeps its id but goes to the end of the list, behind the others that wait. It is
    // moved out before the erase, which invalidates the pointer.
    DownloadItem again = std::move(*item);
    items_.erase(items_.begin() + (item - items_.data()));
    again.state = DownloadState::Waiting;
    again.progress = {};
    again.outcome = ToolOutcome::kRunning;
    again.error.clear();
    again.systemError = 0;
    Store(again);
    items_.push_back(std::move(again));
    view_.DownloadsChanged();
    StartWaiting();
}

void DownloadQueue::Remove(std::int64_t id) {
    if (const DownloadItem* item = Find(id);
        item && (item->state == DownloadState::Running || item->state == DownloadState::Waiting)) {
        Cancel(id);
    }
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const DownloadItem& item) { return item.id == id; });
    if (it == items_.end()) return;
    items_.erase(it);
    store_->RemoveDownload(id);
    view_.DownloadsChanged();
}

void DownloadQueue::Readable(std::int64_t id) {
    const auto run = std::find_if(runs_.begin(), runs_.end(),
                                  [&](const std::unique_ptr<Run>& r) { return r->id == id; });
    DownloadItem* item = Item(id);
    // A late signal for a run that has already ended finds nothing here and is ignored.
    if (run == runs_.end() || !item) return;
    const ToolEvents events = (*run)->tool->Poll();
    if (events.progressed && (*run)->tool->Progress()) {
        item->progress = *(*run)->tool->Progress();
        view_.DownloadChanged(id);
    }
    if (events.finished) EndRun(*item);
}

std::int64_t DownloadQueue::AddExternal(DownloadItem item, std::function<void()> cancel) {
    // An external line has no entry in runs_, so it takes none of the parallel places, and
    // StartWaiting passes over it.
    item.external = true;
    item.state = DownloadState::Running;
    item.id = store_->AddDownload(item);
    items_.push_back(std::move(item));
    externalCancels_.emplace_back(items_.back().id, std::move(cancel));
    view_.DownloadsChanged();
    return items_.back().id;
}

void DownloadQueue::ExternalProgress(std::int64_t id, const ToolProgress& progress) {
    DownloadItem* item = Item(id);
    if (!item || !item->external || item->state != DownloadState::Running) return;
    item->progress = progress;
    view_.DownloadChanged(id);
}

void DownloadQueue::ExternalEnded(std::int64_t id, ToolOutcome outcome,
                                  const std::filesystem::path& saved, const std::string& error) {
    // Dropped before the checks, so that the callback goes even when the line was removed
    // meanwhile.
    std::erase_if(externalCancels_, [&](const auto& entry) { return entry.first == id; });
    DownloadItem* item = Item(id);
    if (!item || !item->external || item->state != DownloadState::Running) return;
    item->outcome = outcome;
    item->error = error;
    item->state = outcome == ToolOutcome::kSaved       ? DownloadState::Done
                  : outcome == ToolOutcome::kCancelled ? DownloadState::Cancelled
                                                       : DownloadState::Failed;
    if (outcome == ToolOutcome::kSaved) item->saved = saved;
    Store(*item);
    view_.DownloadChanged(id);
}

void DownloadQueue::Suspend() {
    // Set first, so that StartWaiting starts nothing more. The loop does not go through EndRun,
    // which would give the items a final state.
    suspended_ = true;
    while (!runs_.empty()) {
        const std::unique_ptr<Run>& run = runs_.back();
        run->tool->Suspend();
        view_.Unwatch(run->id);
        if (DownloadItem* item = Item(run->id)) {
            // Stored as running: the next Restore starts it again from the partial files.
            item->workFolder = run->tool->WorkFolder();
            Store(*item);
        }
        runs_.pop_back();
    }
}

const DownloadItem* DownloadQueue::Find(std::int64_t id) const {
    const auto it = std::find_if(items_.begin(), items_.end(),
                                 [&](const DownloadItem& item) { return item.id == id; });
    return it == items_.end() ? nullptr : &*it;
}

DownloadItem* DownloadQueue::Item(std::int64_t id) { return const_cast<DownloadItem*>(Find(id)); }

int DownloadQueue::CountIn(DownloadState state) const {
    return static_cast<int>(std::count_if(items_.begin(), items_.end(),
                                          [&](const DownloadItem& i) { return i.state == state; }));
}

void DownloadQueue::StartWaiting() {
    if (suspended_) return;
    // The limit is read at each call, so a changed setting counts from the next start, and a
    // lowered one stops nothing that runs. With a limit of 2 and three items waiting, two start
    // and the third waits for an EndRun. A limit of 0 counts as 1, or nothing would start.
    const int parallel = std::max(1, setup_.parallel());
    for (DownloadItem& item : items_) {
        if (static_cast<int>(runs_.size()) >= parallel) return;
        if (item.state == DownloadState::Waiting) StartRun(item);
    }
}

void DownloadQueue::StartRun(DownloadItem& item) {
    const std::string tool = setup_.tool();
    if (tool.empty()) {
        item.state = DownloadState::Failed;
        item.outcome = ToolOutcome::kNotStarted;
        item.systemError = ENOENT;
        Store(item);
        view_.DownloadChanged(item.id);
        view_.DownloadEnded(item);
        return;
    }
    item.state = DownloadState::Running;
    item.progress = {};
    // The folder is empty for a new download; after a Restore it names the earlier one, so that
    // the tool can go on from its partial files.
    ToolPlan plan{ChoiceOptions(item.choice, setup_.language(), setup_.ffmpeg()), item.workFolder};
    auto run = std::make_unique<Run>(
        Run{item.id, std::make_unique<ToolDownload>(
                         ToolRequest{tool, item.watch, item.target, setup_.environment}, plan)});
    ToolDownload& download = *run->tool;
    item.workFolder = download.WorkFolder();
    runs_.push_back(std::move(run));
    // Stored as Running together with its folder, so that Restore can resume it even when the
    // program ended without Suspend.
    Store(item);
    view_.DownloadChanged(item.id);
    // A tool that has already ended gets no Watch, but EndRun still calls Unwatch: the view must
    // accept an id it never watched.
    if (download.Outcome() != ToolOutcome::kRunning) return EndRun(item);
    view_.Watch(item.id, download.Fd());
}

// The item's run has ended (or was cancelled): its line says how, and the next waits' turn.
void DownloadQueue::EndRun(DownloadItem& item) {
    const auto it = std::find_if(runs_.begin(), runs_.end(),
                                 [&](const std::unique_ptr<Run>& r) { return r->id == item.id; });
    if (it == runs_.end()) return;
    std::unique_ptr<Run> run = std::move(*it);
    // The run leaves the list before StartWaiting counts the runs, which frees its place; the
    // local pointer keeps the tool alive while its results are read.
    runs_.erase(it);
    view_.Unwatch(item.id);
    const ToolDownload& tool = *run->tool;
    item.outcome = tool.Outcome();
    item.error = tool.ErrorLine();
    item.systemError = tool.Error();
    item.refusedPeer = tool.RefusedPeer();
    item.workFolder.clear();
    if (tool.Progress()) item.progress = *tool.Progress();
    switch (item.outcome) {
        case ToolOutcome::kSaved:
            item.state = DownloadState::Done;
            item.saved = tool.Saved();
            item.sideFiles = tool.SideFiles();
            break;
        case ToolOutcome::kCancelled:
            item.state = DownloadState::Cancelled;
            break;
        default:
            item.state = DownloadState::Failed;
            break;
    }
    Store(item);
    // The copy stays valid even if the view's handler changes items_, which could leave the
    // reference dangling.
    const DownloadItem ended = item;
    view_.DownloadChanged(ended.id);
    if (ended.state != DownloadState::Cancelled) view_.DownloadEnded(ended);
    StartWaiting();
}

void DownloadQueue::Store(const DownloadItem& item) { store_->UpdateDownload(item); }

}  // namespace pelorin
