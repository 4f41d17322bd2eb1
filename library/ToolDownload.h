#pragma once
// One run of the download tool (DownloadTool.h) for one video, driven from
// the UI thread without blocking it.
//
// The tool runs without a shell in a process group of its own, with
// /dev/null as input, its output and errors in one pipe, no other
// descriptor of the program, and the environment the request gives. Its working folder is a private
// temporary folder made beside the target (".pelorin-download-XXXXXX", mode 0700), and it writes
// the file there under a fixed name (with its container's extension): the name is then unique
// without being made in advance (a file that is already there the tool skips as downloaded),
// nothing of the user's folder path reaches the tool's name patterns, and whatever side files it
// leaves go with the folder. The finished file takes the target's name with MoveIntoPlace, so an
// old file there stays until the new one is whole.
//
// Driving it: watch Fd() for reading (a socket notifier, or poll) and call
// Poll() each time it is readable; Poll() reads what has come, never
// waits, and says whether progress came or the run ended.
//
//   ToolDownload run({tool, address, target, environment});
//   // Fd() readable -> run.Poll(); run.Progress(); once run.Outcome() is not
//   // kRunning: kSaved, or show run.ErrorLine() / run.Error().
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "library/ProcessSpawn.h"
#include "library/ToolOutput.h"

namespace pelorin {

struct ToolRequest {
    std::string tool;              // absolute path, as FindDownloadTool gives it
    std::string watchAddress;      // code page 1254; http or https only
    std::filesystem::path target;  // the file to make, in a folder that exists
    Environment environment;       // the tool's: the one the program started with
};

// What a queued download adds to a request.
struct ToolPlan {
    // What the tool keeps (ChoiceOptions); empty: one file with sound and picture.
    std::vector<std::string> options;
    // The temporary folder an earlier, suspended run of this download left, to go on in with
    // the tool's partial files; empty, or not such a folder beside the target: a new one.
    std::filesystem::path workFolder;
};

enum class ToolOutcome {
    kRunning,
    kSaved,        // the video stands at the target
    kBadAddress,   // the address was refused; nothing ran
    kCannotWrite,  // the target may not be replaced, or no temporary folder could be made (Error)
    kNotStarted,   // the tool could not be started (Error)
    kToolFailed,   // the tool ended without success; ErrorLine says why when it did
    kNoFile,       // the tool ended well but left no file
    kNotPlaced,    // the file could not take the target's name (Error)
    kCancelled,
    kSuspended,  // ended by Suspend: the temporary folder stays for a later run
};

// What one Poll() brought.
struct ToolEvents {
    bool progressed = false;  // Progress() changed
    bool finished = false;    // Outcome() is no longer kRunning
};

class ToolDownload {
  public:
    // Starts the tool; a request that cannot run ends at once, with
    // Outcome() saying why.
    explicit ToolDownload(const ToolRequest& request, const ToolPlan& plan = {});
    // A run still going is cancelled.
    ~ToolDownload();
    ToolDownload(const ToolDownload&) = delete;
    ToolDownload& operator=(const ToolDownload&) = delete;

    // Readable when Poll() has something to do; the same descriptor for the
    // object's whole life (-1 when nothing ran), never readable once the run
    // has ended.
    int Fd() const { return events_; }
    ToolEvents Poll();
    // Ends the tool's whole process group (SIGTERM, then SIGKILL after a
    // short grace), reaps the tool and removes the temporary folder; the
    // target stays as it was. Nothing once the run has ended.
    void Cancel();
    // Ends the tool as Cancel does but keeps the temporary folder, so that a later run given
    // WorkFolder() goes on with the tool's partial files (the program is closing).
    void Suspend();

    // The temporary folder while the run goes on, and after Suspend.
    const std::filesystem::path& WorkFolder() const { return folder_; }
    // Once kSaved: the file made. Its extension is its container's, which may differ from the
    // target's; a name other than the target that was taken got " (2)", " (3)" ...
    const std::filesystem::path& Saved() const { return saved_; }
    // Once kSaved: the files the tool wrote beside the video (subtitles), named after it.
    const std::vector<std::filesystem::path>& SideFiles() const { return sideFiles_; }

    ToolOutcome Outcome() const { return outcome_; }
    // Where the file went (kSaved) or was to go (kNotPlaced): the target,
    // with the extension of the container the tool got when the target's
    // differs ("x.mp4" for an FLV video is "x.flv", or "x (2).flv" when
    // "x.flv" is there already).
    const std::filesystem::path& SavedAs() const { return savedAs_; }
    bool Renamed() const { return savedAs_ != target_; }
    const std::optional<ToolProgress>& Progress() const { return output_.Progress(); }
    // The tool's last "ERROR:" line, as plain program text.
    const std::string& ErrorLine() const { return output_.LastError(); }
    // The system's error number for kCannotWrite, kNotStarted and kNotPlaced.
    int Error() const { return error_; }
    // For kBadAddress: the loopback "host:port" of the watch page where
    // another user's program listens (the tool is then not started); empty
    // for an address refused for its form.
    const std::string& RefusedPeer() const { return refused_; }
    // The tool's process group while it runs; 0 when none.
    pid_t ProcessGroup() const { return outcome_ == ToolOutcome::kRunning ? pid_ : 0; }

  private:
    void Start(const ToolRequest& request, const ToolPlan& plan);
    bool ReadOutput(std::size_t limit);
    bool Finish();
    void EndRun(ToolOutcome outcome, int error = 0);
    void Stop(ToolOutcome outcome);
    bool UseWorkFolder(const std::filesystem::path& kept);
    void Place();

    std::filesystem::path target_;
    std::filesystem::path savedAs_;
    std::filesystem::path folder_;  // the temporary folder; empty when none
    std::string refused_;
    std::filesystem::path saved_;
    std::vector<std::filesystem::path> sideFiles_;
    pid_t pid_ = 0;
    int pipe_ = -1;    // read end of the tool's output
    int pidFd_ = -1;   // readable once the tool has ended
    int events_ = -1;  // epoll over pipe_ and pidFd_
    int status_ = 0;   // wait status of the ended tool
    ToolOutput output_;
    ToolOutcome outcome_ = ToolOutcome::kRunning;
    int error_ = 0;
};

}  // namespace pelorin
