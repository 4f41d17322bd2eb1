/*
 * Finds the streams behind a watch address for the player. Find builds a request from the
 * settings, the resolver works on its own thread, and a queued call brings the outcome back, where
 * MediaOf shapes it and `done` gets media or an error text. Find and Cancel both raise the run
 * number, by which late outcomes are told apart. CheckedAddresses is a separate step that Find
 * does not take.
 */
#include "library/qt/StreamFinding.h"

#include <QMetaObject>
#include <QPointer>

#include "library/player/ResolveAnswer.h"
#include "library/player/StreamResolver.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/net/LoopbackGuard.h"
#include "settings/net/RunRoutes.h"
#include "settings/qt/QtText.h"
#include "settings/text/Codec.h"

namespace pelorin {

// The media library connects to the streams by itself: each address goes
// where this run routes it, and one that another user's program listens on
// (on this machine's loopback) is refused. `refused` gets its "host:port".
bool CheckedAddresses(PlaybackEngine::Media& media, std::string* refused) {
    const auto check = [refused](std::string& address) {
        // An absent extra sound file passes without being routed.
        if (address.empty()) return true;
        address = RoutedAddress(address);
        return !AddressHeldByOtherUser(address, refused);
    };
    // Addresses are rewritten in place, so on a refusal the ones looked at so far have already
    // changed.
    if (!check(media.address) || !check(media.audio)) return false;
    for (auto& [language, address] : media.subtitles) {
        if (!check(address)) return false;
    }
    return true;
}

PlaybackEngine::Media MediaOf(const ResolvedMedia& resolved) {
    PlaybackEngine::Media media;
    // At least one of the two streams must be there; Find tests this before it calls.
    const MediaStream* first = resolved.video ? &*resolved.video : &*resolved.audio;
    media.address = first->url;
    // Sound alone is already the main address and must not be added a second time.
    if (resolved.video && resolved.audio) media.audio = resolved.audio->url;
    for (const auto& [name, value] : first->headers) media.headers.push_back(name + ": " + value);
    media.subtitles = resolved.subtitles;
    return media;
}

ToolStreamFinder::ToolStreamFinder(std::function<const IniFile&()> settings,
                                   std::function<std::string()> langCode, Environment environment,
                                   QObject* parent)
    : QObject(parent),
      settings_(std::move(settings)),
      langCode_(std::move(langCode)),
      environment_(std::move(environment)),
      resolver_(std::make_unique<StreamResolver>()) {}

ToolStreamFinder::~ToolStreamFinder() { Cancel(); }

void ToolStreamFinder::Find(const std::string& watch, int quality, Done done) {
    const IniFile& settings = settings_();
    StreamRequest request =
        StreamRequestFromSettings(settings, environment_, codec::Cp1254FromUtf8(watch));
    // 0 asks for sound only, 720 replaces the settings' quality, and -1 leaves the request as the
    // settings made it.
    request.soundOnly = quality == 0;
    if (quality > 0) request.quality = quality;
    // Tool and language are read now, so an error text fits the settings this run started with.
    const std::string tool = settings.ReadOrStoreDefault("DOWNLOAD", "Tool", "");
    const bool english = langCode_() == "ENG";
    const int run = ++run_;
    QPointer<ToolStreamFinder> self(this);
    resolver_->Start(
        request, [self, run, done = std::move(done), tool, english](ResolveOutcome outcome) {
            // On the resolver's thread: the outcome goes to the player's.
            QMetaObject::invokeMethod(
                self.data(),
                [self, run, done, tool, english, outcome = std::move(outcome)] {
                    // If run 1's outcome is still queued when Find starts run 2, 1 no longer
                    // equals run_ and run 1's `done` is not called.
                    if (!self || run != self->run_) return;
                    if (outcome.media && (outcome.media->video || outcome.media->audio)) {
                        return done(MediaOf(*outcome.media), QString());
                    }
                    done(std::nullopt, ToQString(ResolveErrorText(outcome.error, tool, english)));
                },
                Qt::QueuedConnection);
        });
}

void ToolStreamFinder::Cancel() {
    // Raised first, so an outcome already on its way is dropped too.
    ++run_;
    resolver_->Cancel();
}

}  // namespace pelorin
