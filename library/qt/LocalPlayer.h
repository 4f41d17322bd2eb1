#pragma once
// The program's own video player: local files on the FLV Player page, and
// the videos of live sources, whose streams a StreamFinder finds, in the
// inner player page and the mini window. Its media engine lives in a module
// of its own (libpelorin-player.so beside the program, on libmpv), loaded
// while something plays: the media libraries cost neither start-up time nor
// memory until a video is played, and go again when playback ends.
#include <QImage>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "library/player/engine/PlaybackEngine.h"

namespace pelorin {

// The player's texts in the interface language.
struct PlayerTexts {
    std::string langCode = "TR";
    QString play, pause, mute, unmute, fullScreen, leaveFullScreen, close;
    QString cannotPlay;  // %1: the file's name, %2: the reason, one of the seven below
    QString notAFormat, noStreams, unreadable, empty, undecodable, nothingToPlay;
    QString noEngine;    // %1: why the media engine cannot be loaded
    QString endedEarly;  // %1: the file's name
    QString noSound;
    QString noPicture;  // a file with sound and no picture
    QString unknownLength;
    QString options, speed, subtitles, subtitlesOff, audioTrack, track, quality, soundOnly;
    QString keys, keyList;
    QString preparing, playOnPage;

    static PlayerTexts For(const std::string& langCode);
};

// A video whose streams are to be found first.
struct RemoteVideo {
    QString title;
    QImage picture;      // the row's; may be null
    std::string watch;   // its watch page, UTF-8
    int quality = 1080;  // the highest picture wanted; 0: sound only
};

// Finds a remote video's streams, off the player's thread.
class StreamFinder {
  public:
    using Done =
        std::function<void(std::optional<PlaybackEngine::Media> media, const QString& error)>;
    virtual ~StreamFinder() = default;
    // Starts finding the streams of `watch` (UTF-8) for `quality` (a height;
    // 0: sound only), ending what it was finding. `done` is called on the
    // player's thread once, with the media, or with none and the reason, in
    // the interface language; never after Cancel.
    virtual void Find(const std::string& watch, int quality, Done done) = 0;
    virtual void Cancel() = 0;
};

// It tells what happens through the callbacks.
class LocalPlayer : public QWidget {
  public:
    using QWidget::QWidget;

    // Opens `file` and plays it from the start, also when it is the file
    // that was playing.
    virtual void Play(const QString& file) = 0;
    // Finds the video's streams with the finder, then plays them. Showing
    // the video's title and picture meanwhile; Stop, "Kapat" and Escape end
    // the finding.
    virtual void PlayRemote(const RemoteVideo& video) = 0;
    virtual void SetStreamFinder(StreamFinder* finder) = 0;  // the caller's; may be null
    virtual void SetTexts(const PlayerTexts& texts) = 0;

    // Pauses or plays on; at the end of a file, plays it again from the start.
    virtual void TogglePause() = 0;
    virtual void SetPaused(bool paused) = 0;
    // Ends playback and frees the decoder with all it holds.
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    // Something is open: playing, paused, held at its end, or being found.
    virtual bool Active() const = 0;
    virtual void Seek(qint64 milliseconds) = 0;
    virtual qint64 Position() const = 0;
    // The file's length; 0 while it is not known.
    virtual qint64 Length() const = 0;
    virtual QString File() const = 0;  // the local file, or the remote video's watch page
    // The message shown for a file that cannot be played; empty otherwise.
    virtual QString Message() const = 0;
    // The line shown under the picture of a file that plays (no sound
    // device, a file cut short); empty when there is none.
    virtual QString Notice() const = 0;
    // The line shown instead of a picture: while the streams are found, and
    // for a file with no picture; empty otherwise.
    virtual QString Still() const = 0;
    // New pictures painted since the player was made.
    virtual int FramesPainted() const = 0;
    virtual double Speed() const = 0;
    virtual void SetSpeed(double speed) = 0;
    virtual bool Muted() const = 0;
    virtual int Quality() const = 0;  // the remote video's; 0: sound only
    virtual bool FullScreen() const = 0;

    std::function<void()> onClose;  // the user closed the player
    std::function<void()> onEnded;  // the file played to its end
    // The file cannot be played; the message is shown in the player too.
    std::function<void(const QString& message)> onFailed;
    // Something starts to play (a file, or a remote video once found): the
    // file or the watch page, and its title.
    std::function<void(const QString& what, const QString& title)> onStarted;
    std::function<void(bool paused)> onPaused;
    // The position or the length changed (milliseconds).
    std::function<void(qint64 position, qint64 length)> onPosition;
    // "Sayfada oynat" after a remote video could not be played.
    std::function<void()> onPlayOnPage;
};

// A player whose engine's module is in the folder `modules`. A module that
// cannot be loaded is said in the player, as a file that cannot be played.
LocalPlayer* NewLocalPlayer(const std::filesystem::path& modules, QWidget* parent);

}  // namespace pelorin
