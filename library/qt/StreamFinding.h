#pragma once
// The player's StreamFinder on the download tool: the stream resolver run
// with the settings' tool, quality and captions, its outcome brought to the
// player's thread as the media the engine plays, or the reason in the
// interface language.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "library/desktop/ProcessSpawn.h"
#include "library/qt/LocalPlayer.h"

namespace pelorin {

class IniFile;
class StreamResolver;
struct ResolvedMedia;

// The engine's media for resolved streams: the video stream with the audio
// stream as an extra sound file (the audio alone for sound only), the
// headers of the stream fetched first as "Name: value", and the subtitles as
// extra subtitle files.
PlaybackEngine::Media MediaOf(const ResolvedMedia& resolved);
// Sends each address of `media` where this run routes it; false, with
// `refused` set to its "host:port", for one another user's program listens on.
bool CheckedAddresses(PlaybackEngine::Media& media, std::string* refused);

class ToolStreamFinder final : public QObject, public StreamFinder {
  public:
    // `settings` and `langCode` are read at each Find.
    ToolStreamFinder(std::function<const IniFile&()> settings,
                     std::function<std::string()> langCode, Environment environment,
                     QObject* parent = nullptr);
    ~ToolStreamFinder() override;

    void Find(const std::string& watch, int quality, Done done) override;
    void Cancel() override;

  private:
    std::function<const IniFile&()> settings_;
    std::function<std::string()> langCode_;
    Environment environment_;
    std::unique_ptr<StreamResolver> resolver_;
    int run_ = 0;  // the last Find's number: an older run's news is dropped
};

}  // namespace pelorin
