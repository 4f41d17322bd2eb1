#include "settings/qt/WebView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QUrl>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <memory>

#include "settings/net/PageCapture.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// How long Document() waits for the page to hand over its source.
constexpr int kCaptureLimitMs = 10000;

// Fetches the page's own address again from the cache: the bytes the server
// sent, not the DOM as it stands. The answer lands in a global of the
// program's own script world, where page scripts cannot see or change it.
constexpr char kStartCapture[] = R"JS(
window.__pelorinCapture = undefined;
fetch(location.href, {cache: 'force-cache'}).then(async (r) => {
  const bytes = new Uint8Array(await r.arrayBuffer());
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000)
    s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
  window.__pelorinCapture = {type: r.headers.get('content-type') || '', body: btoa(s)};
}).catch(() => { window.__pelorinCapture = null; });
)JS";

constexpr char kPollCapture[] = "window.__pelorinCapture";

QUrl ToUrl(const std::string& address) {
    const QString text = ToQString(address);
    if (text.startsWith(u'/')) return QUrl::fromLocalFile(text);
    return QUrl(text, QUrl::TolerantMode);
}

}  // namespace

WebView::WebView(QWebEngineProfile* profile, QWidget* parent,
                 std::shared_ptr<const NavigationRules> rules)
    : QWebEngineView(parent),
      page_(new ViewPage(
          profile, rules ? std::move(rules) : std::make_shared<const NavigationRules>(), this)) {
    setPage(page_);
    connect(page_, &QWebEnginePage::loadingChanged, this, &WebView::LoadingChanged);
}

void WebView::LoadingChanged(const QWebEngineLoadingInfo& info) {
    if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus) {
        engineLoading_ = true;
        engineUrl_ = info.url();
        started_ = true;
        SetReadyState(1);
        return;
    }
    engineLoading_ = false;
    if (!started_) {
        // A load asked for while another runs gets no start of its own from
        // the engine, only its end. The end of the load it replaced, already
        // on its way when Navigate came, is not that end.
        if (!replacing_) return;
        if (info.url() == replacedUrl_ && info.url() != target_) return;
    }
    started_ = true;
    lastLoadOk_ = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus;
    SetReadyState(4);
}

void WebView::SetReadyState(int state) {
    readyState_ = state;
    emit readyStateChanged(state);
}

void WebView::Navigate(const std::string& url) {
    const QUrl target = ToUrl(url);
    if (!BeginLoad(target, target)) return;
    load(target);
}

void WebView::ShowFramed(const std::string& address, const std::string& base,
                         const std::string& html) {
    const QUrl framed = ToUrl(address);
    const QUrl page(ToQString(base));
    if (!BeginLoad(framed, IsWebUrl(page) ? page : QUrl())) return;
    framed_ = framed;
    page_->AllowOwnHtmlOnce();
    setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())), page);
}

bool WebView::BeginLoad(const QUrl& asked, const QUrl& target) {
    ++navigations_;
    started_ = false;
    replacing_ = engineLoading_;
    replacedUrl_ = engineUrl_;
    target_ = target;
    framed_.clear();
    lastLoadOk_ = false;
    SetReadyState(1);
    // The engine starts no load for an address it cannot parse, and none is
    // started for one the rules refuse; such a load has ended before it began.
    if (!asked.isValid() || asked.isEmpty() || asked.isRelative() ||
        !page_->Rules().Allows(asked) || target.isEmpty()) {
        started_ = true;
        SetReadyState(4);
        return false;
    }
    return true;
}

int WebView::ReadyState() const { return readyState_; }

std::optional<std::string> WebView::Document() {
    if (readyState_ != 4 || !lastLoadOk_) return std::nullopt;
    const QString scheme = url().scheme();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;

    // Shared with the script callbacks, which may still arrive after this
    // call has given up waiting.
    struct Capture {
        QEventLoop loop;
        std::optional<QVariant> answer;
    };
    const auto capture = std::make_shared<Capture>();
    QWebEnginePage* current = page();
    const quint32 world = QWebEngineScript::ApplicationWorld;
    current->runJavaScript(QString::fromLatin1(kStartCapture), world);

    QTimer poll;
    poll.setInterval(2);
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&poll, &QTimer::timeout, &capture->loop, [&, capture] {
        if (clock.elapsed() > kCaptureLimitMs || page() != current) return capture->loop.quit();
        current->runJavaScript(QString::fromLatin1(kPollCapture), world,
                               [capture](const QVariant& value) {
                                   // undefined arrives as an invalid variant
                                   if (!value.isValid() || capture->answer) return;
                                   capture->answer = value;
                                   capture->loop.quit();
                               });
    });
    poll.start();
    capture->loop.exec();
    poll.stop();

    if (!capture->answer) return std::nullopt;
    const QVariantMap result = capture->answer->toMap();
    if (result.isEmpty()) return std::nullopt;
    const QByteArray body =
        QByteArray::fromBase64(result.value(QStringLiteral("body")).toByteArray());
    const QByteArray type = result.value(QStringLiteral("type")).toString().toLatin1();
    return CaptureDocument(std::string_view(type.constData(), type.size()),
                           std::string_view(body.constData(), body.size()));
}

std::string WebView::LocationURL() const {
    // The framing page shows under its base address, or, while the engine
    // has not yet given it that address, as the data address it came in.
    if (!framed_.isEmpty() && (url() == target_ || url().scheme() == QLatin1String("data"))) {
        return framed_.toEncoded().toStdString();
    }
    return url().toEncoded().toStdString();
}

void WebView::WaitForChange(std::chrono::milliseconds limit) {
    QEventLoop loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    const auto changed = connect(this, &WebView::readyStateChanged, &loop, &QEventLoop::quit);
    loop.exec();
    disconnect(changed);
}

void QtMessagePump::ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace pelorin
