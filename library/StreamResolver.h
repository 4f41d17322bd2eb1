#pragma once
// Resolving one video's streams with the download tool, on a thread of its
// own so that the caller's thread never waits for the tool or for reading
// its answer.
//
// The tool runs without a shell in a process group of its own, with
// /dev/null as input, its answer on one pipe and its messages on another,
// no other descriptor of the program, and the request's environment.
//
//   StreamResolver resolver;
//   resolver.Start(request, [](ResolveOutcome outcome) { /* post to the UI thread */ });
//   ...
//   resolver.Cancel();  // e.g. on "Kapat" or Escape
//
// `done` is called once, on the resolver's thread, unless Cancel() came
// first: once Cancel() returns it is not called any more (a call it made
// before may still have posted its news to the caller's loop; a caller that
// starts runs one after another tells them apart itself). `done` only hands
// the outcome on: it must not call the resolver, whose Cancel() waits for it.
// Start, Cancel and the destructor are called from one thread, the owner's.
#include <functional>
#include <memory>

#include "library/ResolveAnswer.h"

namespace pelorin {

class StreamResolver {
  public:
    using Done = std::function<void(ResolveOutcome)>;

    StreamResolver();
    // A run still going is cancelled.
    ~StreamResolver();
    StreamResolver(const StreamResolver&) = delete;
    StreamResolver& operator=(const StreamResolver&) = delete;

    // Starts resolving; a run still going is cancelled first. A request that
    // cannot run (bad address, no tool) reports through `done` all the same,
    // from the resolver's thread.
    void Start(const StreamRequest& request, Done done);
    // Ends the tool's whole process group (SIGTERM, then SIGKILL after a
    // short grace) and waits for the thread. Nothing when no run is going.
    void Cancel();
    // Whether a run is going: started, and `done` not yet called.
    bool Running() const;

  private:
    struct Run;
    std::shared_ptr<Run> run_;
};

}  // namespace pelorin
