#include "settings/PageLoader.h"

#include <curl/curl.h>

#include <thread>

#include "settings/Curl.h"
#include "settings/PageCapture.h"
#include "settings/Text.h"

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
    return PercentEncode(address, CannotStandInRequestLine);
}

// The transfer runs in a curl multi handle on the caller's thread: every
// ReadyState, WaitForChange and Document call moves it on as far as it can go
// without blocking, and WaitForChange sleeps on the transfer's sockets. The
// wait rule polls these without pause while a page loads, so a page arrives
// as fast as with a plain blocking transfer, with no thread to hand it over,
// and dropping a transfer (a newer Navigate, the destructor) never waits.
// A loader belongs to one thread.
struct PageLoader::Impl {
    explicit Impl(PageLoaderLimits l) : limits(l) {
        EnsureCurlGlobalInit();
        multi = curl_multi_init();
        if (multi) {
            easy = NewCurlEasy({.userAgent = kPageLoaderAgent,
                                .timeLimit = limits.timeLimit,
                                .maxRedirects = 10,
                                .onBody = &Impl::OnBody,
                                .bodyData = this});
        }
        if (easy) Configure();
    }

    ~Impl() {
        Drop();
        easy.reset();
        if (multi) curl_multi_cleanup(multi);
    }

    void Navigate(const std::string& url) {
        Drop();
        readyState = 1;
        address = url;
        location = url;
        contentType.clear();
        body.clear();
        document.clear();
        sizeExceeded = false;
        error[0] = '\0';
        if (!easy) return Finish(CURLE_FAILED_INIT);
        wire = EscapeRequestAddress(url);
        curl_easy_setopt(easy.get(), CURLOPT_URL, wire.c_str());
        curl_multi_add_handle(multi, easy.get());
        active = true;
        // Connecting starts at the next poll, which the wait rule makes at
        // once; so the end of a load, even one that fails at once, shows only
        // from then on, and a wait makes no idle turn before its request.
    }

    // Moves the transfer on without blocking; ends the load once it is done.
    void Drive() {
        if (!active) return;
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy.get()) {
                Finish(msg->data.result);
                return;
            }
        }
    }

    void Wait(std::chrono::milliseconds limit) {
        if (!active) {
            std::this_thread::sleep_for(limit);
            return;
        }
        curl_multi_poll(multi, nullptr, 0, static_cast<int>(limit.count()), nullptr);
        Drive();
    }

    // The loader's own settings beside the common set-up, set once: the
    // handle serves every load.
    void Configure() {
        curl_easy_setopt(easy.get(), CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.sizeLimit));
        curl_easy_setopt(easy.get(), CURLOPT_ERRORBUFFER, error);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, this);
    }

    static size_t OnBody(char* data, size_t, size_t n, void* user) noexcept {
        auto& self = *static_cast<Impl*>(user);
        if (n > self.limits.sizeLimit - std::min(self.body.size(), self.limits.sizeLimit)) {
            self.sizeExceeded = true;
            return 0;
        }
        try {
            self.body.append(data, n);
        } catch (...) {
            return 0;
        }
        return n;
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
        if ((code == CURLE_WRITE_ERROR && sizeExceeded) || code == CURLE_FILESIZE_EXCEEDED) {
            return "The page is larger than the size limit of " + SizeText(limits.sizeLimit) + ".";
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
        if (active) {
            long redirects = 0;
            char* effective = nullptr;
            curl_easy_getinfo(easy.get(), CURLINFO_REDIRECT_COUNT, &redirects);
            curl_easy_getinfo(easy.get(), CURLINFO_EFFECTIVE_URL, &effective);
            if (redirects > 0 && effective) location = effective;
        }
        if (code != CURLE_OK) {
            document = ErrorPage(location, Reason(code));
        } else if (DeclaresUtf8(contentType, body)) {
            document = CaptureDocument(contentType, body);
        } else {
            document.swap(body);
        }
        body.clear();
        readyState = 4;
        Drop();
    }

    void Drop() {
        if (!active) return;
        curl_multi_remove_handle(multi, easy.get());
        active = false;
    }

    const PageLoaderLimits limits;
    CURLM* multi = nullptr;
    CurlEasy easy;        // one handle for every load: connections and settings stay
    bool active = false;  // a load is in progress on it
    std::string wire;     // its escaped address, alive as long as the transfer
    char error[CURL_ERROR_SIZE] = {};
    bool sizeExceeded = false;

    int readyState = 0;
    std::string address;
    std::string location;
    std::string contentType;
    std::string body;  // bytes so far of the load in progress
    std::string document;
};

PageLoader::PageLoader(PageLoaderLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

PageLoader::~PageLoader() = default;

void PageLoader::Navigate(const std::string& url) { impl_->Navigate(url); }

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
        out = CaptureDocument(impl_->contentType, impl_->body);
    }
    return true;
}

std::string PageLoader::LocationURL() const { return impl_->location; }

void PageLoader::WaitForChange(std::chrono::milliseconds limit) { impl_->Wait(limit); }

}  // namespace pelorin
