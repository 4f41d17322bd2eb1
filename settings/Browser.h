#pragma once
// What the program needs of a browser control, whether it renders (Qt
// WebEngine views) or not (the result-page loader). Addresses and documents
// are code page 1254 text.
#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "settings/MessagePump.h"

namespace pelorin {

class TransferEvents;

class Browser {
  public:
    virtual ~Browser() = default;

    // Starts loading and returns at once.
    virtual void Navigate(const std::string& url) = 0;

    // 0 before the first Navigate, 1..3 while loading, 4 once the load ended.
    virtual int ReadyState() const = 0;

    // Markup of the current document as the server sent it, or nothing.
    virtual std::optional<std::string> Document() = 0;

    // The same, into `out`, whose buffer may be reused from page to page;
    // false, with `out` left as it was, when there is no document.
    virtual bool DocumentInto(std::string& out);

    // As DocumentInto, for a caller that is done with the document once it
    // has it: the browser may hand over its own instead of a copy, and take
    // `out`'s old buffer for its next page. Until the next Navigate, Document
    // may then give an empty text. The default copies.
    virtual bool TakeDocument(std::string& out) { return DocumentInto(out); }

    // The loopback "host:port" the last load did not connect to because
    // another user's program listens there (see LoopbackGuard.h); empty
    // when the load was not refused.
    virtual std::string RefusedPeer() const { return {}; }

    // Whether the document last given named its charset (its header or its
    // <meta>): its text is then code page bytes for certain (a UTF-8 page
    // converted as it was captured, or a page in a code page of its own),
    // and nothing in it is to be read as UTF-8 again. False when it named
    // none, or the browser cannot tell.
    virtual bool DeclaresCharset() const { return false; }

    // Address of the page now shown, after redirects.
    virtual std::string LocationURL() const = 0;

    // Blocks for at most `limit`, returning early when the ready state may
    // have changed. The default just sleeps.
    virtual void WaitForChange(std::chrono::milliseconds limit);

    // Once a load has ended: the libcurl code that says why it never reached
    // its host (refused, unknown host, no connection within the limit), or 0
    // when it did or the browser cannot tell.
    virtual int UnreachedCode() const { return 0; }
    // From now on the loads move on by the reports of `events` (the window's
    // event loop) alone, and `loaded` is called as each one ends, never from
    // within Navigate: a load that ends there (one that cannot start) shows
    // in ReadyState at once. False, and nothing changes, for a browser that
    // only the calls above move on (the default). `events` must outlive the
    // loads.
    virtual bool MoveByEvents(TransferEvents& /*events*/, std::function<void()> /*loaded*/) {
        return false;
    }
};

// The wait rule: poll ReadyState until it is 0 or 4 or more, or until *stop
// is set; pump messages between polls and never spin.
void WaitForPage(Browser& browser, MessagePump& pump, const std::atomic<bool>* stop = nullptr);

}  // namespace pelorin
