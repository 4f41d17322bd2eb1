#include "settings/net/PageLoader.h"

#include <curl/curl.h>

#include <algorithm>
#include <thread>

#include "settings/net/LoopbackGuard.h"
#include "settings/net/PageCapture.h"
#include "settings/net/TransferDriver.h"
#include "settings/text/Codec.h"
#include "settings/text/Text.h"

namespace pelorin {
namespace {

// Blanks, controls, '"', '<', '>', '#' and the bytes above ASCII. A '#' would
// start a fragment, which is never sent: the rest of the address would be lost.
bool CannotStandInRequestLine(unsigned char b) {
    return b <= 0x20 || b >= 0x7F || b == '"' || b == '<' || b == '>' || b == '#';
}

std::string DurationText(std::chrono::milliseconds limit) {
    const auto ms = limit.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kMiB = 1024 * 1024;
    return bytes % kMiB == 0 && bytes > 0 ? std::to_string(bytes / kMiB) + " MiB"
                                          : std::to_string(bytes) + " bytes";
}

}  // namespace

std::string EscapeRequestAddress(const std::string& address) {
    // Most addresses need nothing: they are copied as they are, without a
    // call for every byte.
    const bool plain = std::none_of(address.begin(), address.end(), [](char c) {
        return CannotStandInRequestLine(static_cast<unsigned char>(c));
    });
    return plain ? address : PercentEncode(address, CannotStandInRequestLine);
}

// The transfer runs on the transfer driver on the caller's thread: every
// ReadyState and Document call moves it on as far as it can go without
// blocking, and WaitForChange sleeps on the transfer's sockets until they
// have something, leaving the work to the ReadyState the wait rule asks
// next (moving the transfer on in both would make libcurl go over it twice
// at every wake). The wait rule polls these without pause while a page
// loads, so a page arrives as fast as with a plain blocking transfer, with
// no thread to hand it over, and dropping a transfer (a newer Navigate, the
// destructor) never waits. A loader belongs to one thread. Moved by events
// (MoveByEvents), the driver's callback ends a load instead, and the calls
// above only read what it left.
struct PageLoader::Impl {
    explicit Impl(PageLoaderLimits l)
        : limits(l),
          transfer({.userAgent = kPageLoaderAgent, .timeLimit = l.timeLimit, .maxRedirects = 10},
                   l.sizeLimit) {
        if (transfer.Valid()) Configure();
    }

    void Navigate(const std::string& url) {
        Drop();
        readyState = 1;
        unreached = 0;
        location = url;
        contentType.clear();
        document.clear();
        declared = false;
        refused.clear();
        error[0] = '\0';
        transfer.SetAddress(EscapeRequestAddress(url));
        if (!driver.Start(transfer)) return Finish(CURLE_FAILED_INIT);
        // Connecting starts at the next poll, which the wait rule makes at
        // once; so the end of a load, even one that fails at once, shows only
        // from then on, and a wait makes no idle turn before its request.
    }

    bool Active() const { return driver.Running() > 0; }

    // Moves the transfer on without blocking; ends the load once it is done.
    void Drive() {
        driver.Advance([this](Transfer& ended) { Finish(ended.Result()); });
    }

    void Wait(std::chrono::milliseconds limit) {
        if (!Active()) {
            std::this_thread::sleep_for(limit);
            return;
        }
        driver.WaitForActivity(limit);
    }

    // The loader's own settings beside the common set-up, set once: the
    // transfer serves every load.
    void Configure() {
        CURL* const easy = transfer.Easy();
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.sizeLimit));
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    }

    // Keeps the Content-Type of the response now arriving; every status line
    // (a redirect's answer, then the next) starts afresh.
    static size_t OnHeader(char* data, size_t, size_t n, void* user) noexcept {
        auto& self = *static_cast<Impl*>(user);
        try {
            TakeHeaderLine(std::string_view(data, n), self.contentType);
        } catch (...) {
            return 0;
        }
        return n;
    }

    std::string Reason(CURLcode code) const {
        if ((code == CURLE_WRITE_ERROR && transfer.TooLarge()) || code == CURLE_FILESIZE_EXCEEDED) {
            return "The page is larger than the size limit of " + SizeText(limits.sizeLimit) + ".";
        }
        if (!transfer.RefusedPeer().empty()) {
            return std::string(kOtherUserListens) + transfer.RefusedPeer();
        }
        std::string reason;
        switch (code) {
            case CURLE_COULDNT_RESOLVE_HOST:
                reason = "Unknown host.";
                break;
            case CURLE_COULDNT_CONNECT:
                reason = "Connection refused.";
                break;
            case CURLE_OPERATION_TIMEDOUT:
                reason = "No complete answer within the time limit of " +
                         DurationText(limits.timeLimit) + ".";
                break;
            case CURLE_TOO_MANY_REDIRECTS:
                reason = "More than 10 redirects.";
                break;
            case CURLE_PARTIAL_FILE:
                reason = "The connection closed before the end of the page.";
                break;
            case CURLE_RECV_ERROR:
                reason = "Receiving the page failed.";
                break;
            case CURLE_SEND_ERROR:
                reason = "Sending the request failed.";
                break;
            case CURLE_GOT_NOTHING:
                reason = "The server closed the connection without answering.";
                break;
            case CURLE_WEIRD_SERVER_REPLY:
            case CURLE_UNSUPPORTED_PROTOCOL:
                reason = "The answer is not valid HTTP.";
                break;
            case CURLE_URL_MALFORMAT:
                reason = "Invalid address.";
                break;
            default:
                reason = curl_easy_strerror(code);
                break;
        }
        if (error[0] != '\0') reason += std::string(" (") + error + ")";
        return reason;
    }

    // Ends the load: the server's markup on success (whatever the HTTP
    // status), an error page naming the address and the reason otherwise.
    void Finish(CURLcode code) {
        if (transfer.Valid()) {
            long redirects = 0;
            char* effective = nullptr;
            curl_easy_getinfo(transfer.Easy(), CURLINFO_REDIRECT_COUNT, &redirects);
            curl_easy_getinfo(transfer.Easy(), CURLINFO_EFFECTIVE_URL, &effective);
            if (redirects > 0 && effective) location = effective;
        }
        unreached = 0;
        if (code == CURLE_COULDNT_CONNECT || code == CURLE_COULDNT_RESOLVE_HOST ||
            code == CURLE_COULDNT_RESOLVE_PROXY) {
            unreached = code;
        } else if (code == CURLE_OPERATION_TIMEDOUT && transfer.Valid()) {
            // The time limit ran out before any connection was made.
            curl_off_t connected = 0;
            curl_easy_getinfo(transfer.Easy(), CURLINFO_CONNECT_TIME_T, &connected);
            if (connected == 0) unreached = code;
        }
        if (code != CURLE_OK) {
            document = ErrorPage(location, Reason(code));
            refused = transfer.RefusedPeer();
            declared = true;  // the program's own text
        } else if (const std::string charset = DeclaredCharset(contentType, transfer.Body());
                   IsUtf8Charset(charset)) {
            document = codec::Cp1254FromUtf8(transfer.Body());
            declared = true;
        } else {
            transfer.SwapBody(document);  // the buffers take turns from load to load
            declared = !charset.empty();
        }
        readyState = 4;
    }

    void Drop() { driver.Drop(transfer); }

    const PageLoaderLimits limits;
    char error[CURL_ERROR_SIZE] = {};
    Transfer transfer;      // one for every load: connections and settings stay
    TransferDriver driver;  // after the transfer: it drops it first

    int readyState = 0;
    int unreached = 0;  // the code of a load that never reached its host
    std::string location;
    std::string contentType;
    std::string document;
    bool declared = false;  // the document's charset was named (DeclaresCharset)
    std::string refused;    // of a load that failed so
};

PageLoader::PageLoader(PageLoaderLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

PageLoader::~PageLoader() = default;

void PageLoader::Navigate(const std::string& url) { impl_->Navigate(url); }

std::string PageLoader::RefusedPeer() const { return impl_->refused; }

bool PageLoader::DeclaresCharset() const { return impl_->declared; }

int PageLoader::ReadyState() const {
    impl_->Drive();
    return impl_->readyState;
}

// While a load runs, the page as far as it has arrived: a stopped search
// still parses the page in progress.
std::optional<std::string> PageLoader::Document() {
    std::string document;
    if (!DocumentInto(document)) return std::nullopt;
    return document;
}

bool PageLoader::DocumentInto(std::string& out) {
    impl_->Drive();
    if (impl_->readyState == 0) return false;
    if (impl_->readyState == 4) {
        out.assign(impl_->document);
    } else {
        out = CaptureDocument(impl_->contentType, impl_->transfer.Body(), &impl_->declared);
    }
    return true;
}

// A finished page is handed over: the search run reads each page once, and
// the buffers keep their size as they go round (loader, run, page buffer,
// transfer) from page to page.
bool PageLoader::MoveByEvents(TransferEvents& events, std::function<void()> loaded) {
    impl_->driver.MoveByEvents(events, [this, loaded = std::move(loaded)](Transfer& ended) {
        try {
            impl_->Finish(ended.Result());
        } catch (...) {
            // No memory for the page: the load ends with none.
            impl_->document.clear();
            impl_->readyState = 4;
        }
        if (loaded) loaded();
    });
    return true;
}

bool PageLoader::TakeDocument(std::string& out) {
    impl_->Drive();
    if (impl_->readyState != 4) return DocumentInto(out);
    out.swap(impl_->document);
    impl_->document.clear();
    return true;
}

std::string PageLoader::LocationURL() const { return impl_->location; }

int PageLoader::UnreachedCode() const {
    impl_->Drive();
    return impl_->readyState == 4 ? impl_->unreached : 0;
}

void PageLoader::WaitForChange(std::chrono::milliseconds limit) { impl_->Wait(limit); }

}  // namespace pelorin
