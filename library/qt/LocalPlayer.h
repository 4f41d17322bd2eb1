#pragma once
// The player of local video files in the FLV Player page. Its media engine
// lives in a module of its own (libpelorin-player.so beside the program, on
// libmpv), loaded while a file plays: the media libraries cost neither
// start-up time nor memory until a video is played, and go again when
// playback ends.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <string>

namespace pelorin {

// The player's texts in the interface language.
struct PlayerTexts {
    QString play, pause, mute, unmute, fullScreen, close;
    QString cannotPlay;  // %1: the file's name, %2: the reason, one of the six below
    QString notAFormat, noStreams, unreadable, empty, undecodable;
    QString noEngine;    // %1: why the media engine cannot be loaded
    QString endedEarly;  // %1: the file's name
    QString noSound;
    QString unknownLength;

    static PlayerTexts For(const std::string& langCode);
};

// It tells what happens through the callbacks.
class LocalPlayer : public QWidget {
  public:
    using QWidget::QWidget;

    // Opens `file` and plays it from the start, also when it is the file
    // that was playing.
    virtual void Play(const QString& file) = 0;
    virtual void SetTexts(const PlayerTexts& texts) = 0;

    // Pauses or plays on; at the end of a file, plays it again from the start.
    virtual void TogglePause() = 0;
    // Ends playback and frees the decoder with all it holds.
    virtual void Stop() = 0;
    virtual bool Playing() const = 0;
    virtual void Seek(qint64 milliseconds) = 0;
    virtual qint64 Position() const = 0;
    // The file's length; 0 while it is not known.
    virtual qint64 Length() const = 0;
    virtual QString File() const = 0;
    // The message shown for a file that cannot be played; empty otherwise.
    virtual QString Message() const = 0;
    // The line shown under the picture of a file that plays (no sound
    // device, a file cut short); empty when there is none.
    virtual QString Notice() const = 0;
    // New pictures painted since the player was made.
    virtual int FramesPainted() const = 0;

    std::function<void()> onClose;  // the user closed the player
    std::function<void()> onEnded;  // the file played to its end
    // The file cannot be played; the message is shown in the player too.
    std::function<void(const QString& message)> onFailed;
};

// A player whose engine's module is in the folder `modules`. A module that
// cannot be loaded is said in the player, as a file that cannot be played.
LocalPlayer* NewLocalPlayer(const std::filesystem::path& modules, QWidget* parent);

}  // namespace pelorin
