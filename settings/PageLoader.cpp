#include "settings/PageLoader.h"

#include <curl/curl.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "settings/CurlGlobal.h"
#include "settings/PageCapture.h"

namespace pelorin {

std::string EscapeRequestAddress(const std::string& address) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(address.size());
    for (const char c : address) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F || c == '"' || c == '<' || c == '>') {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

namespace {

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

// The transfer runs on a worker thread of its own, in a curl multi handle, so
// that Navigate returns at once and a newer Navigate or the destructor can
// wake the worker (curl_multi_wakeup) and drop the transfer without delay.
// Everything the caller reads is guarded by `mutex`.
struct PageLoader::Impl {
    struct Transfer {
        Impl* impl;
        std::uint64_t generation;
        std::string address;
        bool sizeExceeded = false;
        char error[CURL_ERROR_SIZE] = {};
    };

    explicit Impl(PageLoaderLimits l) : limits(l) {
        EnsureCurlGlobalInit();
        multi = curl_multi_init();
        worker = std::thread([this] { WorkerMain(); });
    }

    ~Impl() {
        {
            std::lock_guard lock(mutex);
            quit = true;
        }
        jobReady.notify_one();
        if (multi) curl_multi_wakeup(multi);
        worker.join();
        if (multi) curl_multi_cleanup(multi);
    }

    void Navigate(const std::string& address) {
        {
            std::lock_guard lock(mutex);
            ++generation;
            pending = address;
            readyState = 1;
            location = address;
            contentType.clear();
            body.clear();
            document.clear();
        }
        jobReady.notify_one();
        if (multi) curl_multi_wakeup(multi);
        stateChanged.notify_all();
    }

    void WorkerMain() {
        for (;;) {
            Transfer transfer{this, 0, {}};
            {
                std::unique_lock lock(mutex);
                jobReady.wait(lock, [this] { return quit || pending.has_value(); });
                if (quit) return;
                transfer.generation = generation;
                transfer.address = std::move(*pending);
                pending.reset();
            }
            Run(transfer);
        }
    }

    bool Current(const Transfer& t) const { return !quit && generation == t.generation; }

    bool Abandoned(const Transfer& t) {
        std::lock_guard lock(mutex);
        return !Current(t);
    }

    void Run(Transfer& t) {
        CURL* easy = multi ? curl_easy_init() : nullptr;
        if (!easy) {
            Publish(t, nullptr, CURLE_FAILED_INIT);
            return;
        }
        const std::string wire = EscapeRequestAddress(t.address);
        Configure(easy, t, wire);
        curl_multi_add_handle(multi, easy);
        for (;;) {
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            bool done = false;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                Publish(t, easy, msg->data.result);
                done = true;
            }
            if (done || Abandoned(t)) break;
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }

    void Configure(CURL* easy, Transfer& t, const std::string& wire) {
        curl_easy_setopt(easy, CURLOPT_URL, wire.c_str());
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(limits.timeLimit.count()));
        curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.sizeLimit));
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Pelorin/2.0");
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.error);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    }

    static size_t OnBody(char* data, size_t, size_t n, void* user) noexcept {
        auto& t = *static_cast<Transfer*>(user);
        Impl& self = *t.impl;
        std::lock_guard lock(self.mutex);
        if (!self.Current(t)) return 0;
        if (n > self.limits.sizeLimit - std::min(self.body.size(), self.limits.sizeLimit)) {
            t.sizeExceeded = true;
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
        auto& t = *static_cast<Transfer*>(user);
        Impl& self = *t.impl;
        const std::string_view line(data, n);
        std::lock_guard lock(self.mutex);
        if (!self.Current(t)) return 0;
        try {
            if (line.starts_with("HTTP/")) {
                self.contentType.clear();
            } else if (line.size() > 13 && StartsWithNoCase(line, "content-type:")) {
                self.contentType = Trimmed(line.substr(13));
            }
        } catch (...) {
            return 0;
        }
        return n;
    }

    static bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = text[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    }

    static std::string Trimmed(std::string_view text) {
        while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ')
            text.remove_prefix(1);
        while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
            text.remove_suffix(1);
        return std::string(text);
    }

    std::string Reason(const Transfer& t, CURLcode code) const {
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
            case CURLE_FILESIZE_EXCEEDED:
                reason =
                    "The page is larger than the size limit of " + SizeText(limits.sizeLimit) + ".";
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
        if (code == CURLE_WRITE_ERROR && t.sizeExceeded) {
            reason =
                "The page is larger than the size limit of " + SizeText(limits.sizeLimit) + ".";
        } else if (t.error[0] != '\0') {
            reason += std::string(" (") + t.error + ")";
        }
        return reason;
    }

    // Ends the load: the server's markup on success (whatever the HTTP
    // status), an error page naming the address and the reason otherwise.
    void Publish(const Transfer& t, CURL* easy, CURLcode code) {
        long redirects = 0;
        char* effective = nullptr;
        if (easy) {
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
            curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        }
        {
            std::lock_guard lock(mutex);
            if (!Current(t)) return;
            if (redirects > 0 && effective) location = effective;
            document = code == CURLE_OK ? CaptureDocument(contentType, body)
                                        : ErrorPage(location, Reason(t, code));
            body.clear();
            body.shrink_to_fit();
            readyState = 4;
        }
        stateChanged.notify_all();
    }

    const PageLoaderLimits limits;
    CURLM* multi = nullptr;

    std::mutex mutex;
    std::condition_variable jobReady;
    std::condition_variable stateChanged;
    bool quit = false;
    std::uint64_t generation = 0;  // one more with every Navigate
    std::optional<std::string> pending;
    int readyState = 0;
    std::string location;
    std::string contentType;
    std::string body;  // bytes so far of the load in progress
    std::string document;

    std::thread worker;  // last: starts once everything above exists
};

PageLoader::PageLoader(PageLoaderLimits limits) : impl_(std::make_unique<Impl>(limits)) {}

PageLoader::~PageLoader() = default;

void PageLoader::Navigate(const std::string& url) { impl_->Navigate(url); }

int PageLoader::ReadyState() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->readyState;
}

// While a load runs, the page as far as it has arrived: a stopped search
// still parses the page in progress.
std::optional<std::string> PageLoader::Document() {
    std::lock_guard lock(impl_->mutex);
    if (impl_->readyState == 0) return std::nullopt;
    if (impl_->readyState == 4) return impl_->document;
    return CaptureDocument(impl_->contentType, impl_->body);
}

std::string PageLoader::LocationURL() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->location;
}

void PageLoader::WaitForChange(std::chrono::milliseconds limit) {
    std::unique_lock lock(impl_->mutex);
    const int state = impl_->readyState;
    const auto generation = impl_->generation;
    impl_->stateChanged.wait_for(
        lock, limit, [&] { return impl_->readyState != state || impl_->generation != generation; });
}

}  // namespace pelorin
