/*
 * Keeps at most one screensaver inhibition over D-Bus, without waiting for the answer while the
 * program runs. wanted_ holds the latest wish, asking_ a call on its way and cookie_ the
 * inhibition held. The answer's handler compares the wish with what arrived, and either keeps the
 * cookie or gives it straight back.
 */
#include "desktop/qt/ScreenSaverInhibitor.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace pelorin {
namespace {

constexpr const char* kService = "org.freedesktop.ScreenSaver";
constexpr const char* kPath = "/org/freedesktop/ScreenSaver";
constexpr int kLeavingMs = 500;
// Past this limit the reply counts as an error, which clears asking_, so a later Inhibit can ask
// again.
constexpr int kAnswerMs = 5000;

QDBusMessage Call(const char* method) {
    return QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                          QString::fromLatin1(kService),
                                          QString::fromLatin1(method));
}

}  // namespace

ScreenSaverInhibitor::ScreenSaverInhibitor(QDBusConnection bus, QObject* parent)
    : QObject(parent), bus_(std::move(bus)) {}

ScreenSaverInhibitor::~ScreenSaverInhibitor() {
    leaving_ = true;
    // An inhibition still on its way would outlive the program otherwise.
    // Waiting handles its answer (the watcher's finished) before it returns.
    wanted_ = false;
    if (watcher_) watcher_->waitForFinished();
    if (cookie_) UnInhibit(*cookie_);
}

void ScreenSaverInhibitor::Inhibit(const std::string& reason) {
    wanted_ = true;
    // Inhibit, Release, Inhibit before the first answer sends one call: wanted_ is true again when
    // the cookie comes, so it is kept, under the first reason.
    if (asking_ || cookie_ || !bus_.isConnected()) return;
    QDBusMessage call = Call("Inhibit");
    call << QStringLiteral("Pelorin") << QString::fromStdString(reason);
    asking_ = true;
    watcher_ = new QDBusPendingCallWatcher(bus_.asyncCall(call, kAnswerMs), this);
    connect(watcher_, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        // The watcher is still emitting its signal here, so it can't be deleted directly.
        w->deleteLater();
        watcher_ = nullptr;
        asking_ = false;
        const QDBusPendingReply<uint> reply = *w;
        // No screensaver there (or an error): nothing to let go of.
        if (reply.isError()) return;
        if (wanted_) {
            cookie_ = reply.value();
        } else {
            UnInhibit(reply.value());
        }
    });
}

void ScreenSaverInhibitor::Release() {
    wanted_ = false;
    if (!cookie_) return;
    UnInhibit(*cookie_);
    cookie_.reset();
}

void ScreenSaverInhibitor::UnInhibit(uint cookie) {
    QDBusMessage call = Call("UnInhibit");
    call << cookie;
    // A screensaver service that isn't running holds no inhibition, so it isn't started just to
    // end one.
    call.setAutoStartService(false);
    if (leaving_) {
        // Block waits without handling events.
        bus_.call(call, QDBus::Block, kLeavingMs);
    } else {
        bus_.send(call);
    }
}

}  // namespace pelorin
