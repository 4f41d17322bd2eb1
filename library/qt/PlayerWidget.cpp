// The local video player of the FLV Player page, on libmpv: the file's name,
// the picture, a line for what the user should know while it plays (no sound
// device, a file cut short), and under them a seek bar as wide as the player
// with the time and the length, then play/pause, mute and volume, full screen
// and close.
// Keys, whichever of the player's controls has the focus: Space pauses or
// plays (from the start again at the end), Left and Right seek 5 s, with
// Shift 30 s, Home goes to the start, Up and Down set the volume, F toggles
// full screen and Escape leaves it; a double-click on the picture toggles
// full screen. A file that cannot be played shows its name and the reason
// instead of the picture. The media engine is loaded for a file and goes,
// with its module, when playback ends (see EngineModule.h).
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "library/LocalPlayback.h"
#include "library/qt/ElidedLabel.h"
#include "library/qt/EngineModule.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/PlayerPicture.h"
#include "library/qt/SeekBar.h"

namespace pelorin {
namespace {

constexpr qint64 kStepMs = 5000;
constexpr qint64 kLongStepMs = 30000;
constexpr int kVolumeStep = 5;

QLabel* TextLine(QWidget* parent, const char* name) {
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Lines that wrap within the width the player has and ask for none: a word
// longer than that (a long file name) is cut at the edge, and the whole text
// is in the tooltip.
QLabel* WrappedLines(QWidget* parent, const char* name) {
    QLabel* label = TextLine(parent, name);
    label->setWordWrap(true);
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    label->setSizePolicy(policy);
    return label;
}

void SetLines(QLabel* label, const QString& text) {
    label->setText(text);
    label->setToolTip(text);
}

class PlayerWidget : public LocalPlayer {
  public:
    PlayerWidget(std::filesystem::path module, QWidget* parent)
        : LocalPlayer(parent), module_(std::move(module)) {
        setObjectName(QStringLiteral("LocalPlayer"));
        setFocusPolicy(Qt::StrongFocus);
        // No text of the player's sets its width or the window's: it takes
        // the width its page gives it.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name_ = new ElidedLabel(this);
        name_->setObjectName(QStringLiteral("PlayerFile"));
        picture_ = new PlayerPicture(this);
        picture_->onDoubleClick = [this] { ToggleFullScreen(); };
        picture_->onResized = [this] { DrawPicture(); };
        message_ = WrappedLines(this, "PlayerMessage");
        message_->setAlignment(Qt::AlignCenter);
        message_->hide();
        notice_ = WrappedLines(this, "PlayerNotice");
        notice_->hide();

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(name_);
        layout->addWidget(picture_, 1);
        layout->addWidget(message_, 1);
        layout->addWidget(notice_);
        layout->addLayout(BuildControls());
        // The player's keys act whichever of its controls has the focus.
        for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
    }

    ~PlayerWidget() override { Release(); }

    void Play(const QString& file) override {
        file_ = file;
        message_->hide();
        picture_->show();
        picture_->Clear();
        name_->SetFullText(QFileInfo(file).fileName());
        endedEarly_ = false;
        picturesOfFile_ = 0;
        seek_->setValue(0);
        const QFileInfo info(file);
        // Opened without waiting and judged on what is open (LocalMediaFile):
        // only a regular file with something in it that is no description
        // of a network session goes to the engine.
        auto media = std::make_unique<LocalMediaFile>(
            QFile::encodeName(info.absoluteFilePath()).toStdString());
        switch (media->Result()) {
            case LocalMediaFile::Check::Ok:
                break;
            case LocalMediaFile::Check::Unreadable:
                return Fail([this] { return texts_.unreadable; });
            case LocalMediaFile::Check::Empty:
                return Fail([this] { return texts_.empty; });
            case LocalMediaFile::Check::NotAVideo:
                return Fail([this] { return texts_.notAFormat; });
        }
        if (!playback_) {
            std::string error;
            playback_ = StartEngine(
                module_, [this] { Wake(); }, &error);
            if (!playback_)
                return Fail([this, why = QString::fromStdString(error)] {
                    return texts_.noEngine.arg(why);
                });
            playback_->SetVolume(volume_->value());
            playback_->SetMuted(muted_);
        }
        media_ = std::move(media);
        playback_->Load(media_->EnginePath());
        ShowState();
        setFocus();
    }

    void SetTexts(const PlayerTexts& texts) override {
        texts_ = texts;
        full_->setText(texts_.fullScreen);
        close_->setText(texts_.close);
        if (!message_->isHidden()) ShowFailure();
        ShowState();
    }

    void TogglePause() override {
        if (!message_->isHidden()) return;
        if (!playback_) {
            if (!file_.isEmpty()) Play(file_);
            return;
        }
        if (!playback_->Current()) return;
        if (playback_->Now().atEnd) {
            endedEarly_ = false;
            playback_->Seek(0);
            playback_->SetPaused(false);
        } else {
            playback_->SetPaused(!playback_->Now().paused);
        }
        ShowState();
    }

    void Stop() override {
        Release();
        picture_->Clear();
        LeaveFullScreen();
        ShowState();
    }

    bool Playing() const override {
        return Current() && !playback_->Now().paused && !playback_->Now().atEnd;
    }

    void Seek(qint64 ms) override {
        if (!Current()) return;
        playback_->Seek(SeekTarget(ms, 0, Length()));
        ShowState();
    }

    qint64 Position() const override { return Current() ? playback_->Now().position : 0; }
    qint64 Length() const override { return Current() ? playback_->Now().length : 0; }
    QString File() const override { return file_; }
    QString Message() const override { return message_->isHidden() ? QString() : message_->text(); }
    QString Notice() const override { return notice_->isHidden() ? QString() : notice_->text(); }
    int FramesPainted() const override { return picture_->FramesPainted(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!IsPlayerKey(*key)) return LocalPlayer::eventFilter(watched, event);
            // Taken before any shortcut of the window and any control's own use.
            if (event->type() == QEvent::KeyPress) OnKey(*key);
            event->accept();
            return true;
        }
        return LocalPlayer::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!IsPlayerKey(*event)) return LocalPlayer::keyPressEvent(event);
        OnKey(*event);
        event->accept();
    }

    bool event(QEvent* event) override {
        if (event->type() == QEvent::ShortcutOverride &&
            IsPlayerKey(*static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        return LocalPlayer::event(event);
    }

  private:
    QVBoxLayout* BuildControls() {
        play_ = Button("PlayerPlay");
        seek_ = new SeekBar(this);
        seek_->onSeek = [this](int ms) { Seek(ms); };
        time_ = TextLine(this, "PlayerTime");
        // As wide as the longest time, whatever time it shows.
        time_->setFixedWidth(
            time_->fontMetrics().horizontalAdvance(QStringLiteral("0:00:00 / 0:00:00")));
        time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mute_ = Button("PlayerMute");
        volume_ = new QSlider(Qt::Horizontal, this);
        volume_->setObjectName(QStringLiteral("PlayerVolume"));
        volume_->setRange(0, 100);
        volume_->setValue(80);
        volume_->setFixedWidth(56);
        volume_->setFocusPolicy(Qt::NoFocus);  // Up and Down set it from anywhere
        full_ = Button("PlayerFullScreen");
        close_ = Button("PlayerClose");

        connect(play_, &QToolButton::clicked, this, [this] { TogglePause(); });
        connect(mute_, &QToolButton::clicked, this, [this] {
            muted_ = !muted_;
            if (playback_) playback_->SetMuted(muted_);
            ShowState();
        });
        connect(volume_, &QSlider::valueChanged, this, [this](int value) {
            if (playback_) playback_->SetVolume(value);
        });
        connect(full_, &QToolButton::clicked, this, [this] { ToggleFullScreen(); });
        connect(close_, &QToolButton::clicked, this, [this] {
            Stop();
            if (onClose) onClose();
        });

        // The seek bar has a row of its own, as wide as the player.
        auto* seekRow = new QHBoxLayout;
        seekRow->addWidget(seek_, 1);
        seekRow->addWidget(time_);
        // Room for the buttons in either language at the program's own size.
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        buttons->addWidget(play_);
        buttons->addWidget(mute_);
        buttons->addWidget(volume_);
        buttons->addStretch(1);
        buttons->addWidget(full_);
        buttons->addWidget(close_);
        auto* controls = new QVBoxLayout;
        controls->setSpacing(2);
        controls->addLayout(seekRow);
        controls->addLayout(buttons);
        return controls;
    }

    QToolButton* Button(const char* name) {
        auto* button = new QToolButton(this);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);  // keys go to the player
        return button;
    }

    bool Current() const { return playback_ && playback_->Current(); }

    // libmpv's threads call this; the news is handled on the player's thread,
    // one handling for any number of calls before it runs.
    void Wake() {
        if (wakePending_.exchange(true)) return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                wakePending_ = false;
                Pump();
            },
            Qt::QueuedConnection);
    }

    void Pump() {
        if (!playback_) return;
        const PlaybackEngine::News news = playback_->Pump();
        if (news.failure) return Fail([this, f = *news.failure] { return ReasonFor(f); });
        if (news.picture) {
            if (Current()) ++picturesOfFile_;  // not the file before's last
            DrawPicture();
        }
        if (news.ended) {
            const PlaybackEngine::State& now = playback_->Now();
            // Streams announced, but not a picture or a moment of sound in them.
            if (picturesOfFile_ == 0 && now.position <= 0) {
                return Fail([this] { return texts_.noStreams; });
            }
            if (EndedEarly(now.position, now.length)) {
                endedEarly_ = true;
            }
        }
        if (news.changed || news.ended) ShowState();
        if (news.ended && onEnded) onEnded();
    }

    void DrawPicture() {
        if (!playback_) return;
        QImage& canvas = picture_->Canvas();
        if (playback_->Render(canvas.bits(), canvas.width(), canvas.height(),
                              static_cast<std::size_t>(canvas.bytesPerLine()))) {
            picture_->Drawn();
        }
    }

    QString ReasonFor(PlaybackEngine::Failure failure) const {
        switch (failure) {
            case PlaybackEngine::Failure::NotAFormat:
                return texts_.notAFormat;
            case PlaybackEngine::Failure::NoStreams:
                return texts_.noStreams;
            case PlaybackEngine::Failure::Unreadable:
                return texts_.unreadable;
            case PlaybackEngine::Failure::Undecodable:
                break;
        }
        return texts_.undecodable;
    }

    bool IsPlayerKey(const QKeyEvent& key) const {
        const Qt::KeyboardModifiers mods = key.modifiers() & ~Qt::KeypadModifier;
        switch (key.key()) {
            case Qt::Key_Left:
            case Qt::Key_Right:
                return mods == Qt::NoModifier || mods == Qt::ShiftModifier;
            case Qt::Key_Space:
            case Qt::Key_Home:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_F:
                return mods == Qt::NoModifier;
            case Qt::Key_Escape:
                return mods == Qt::NoModifier && fullScreen_;
            default:
                return false;
        }
    }

    void OnKey(const QKeyEvent& key) {
        const bool shift = key.modifiers() & Qt::ShiftModifier;
        const qint64 step = shift ? kLongStepMs : kStepMs;
        switch (key.key()) {
            case Qt::Key_Space:
                return TogglePause();
            case Qt::Key_F:
                return ToggleFullScreen();
            case Qt::Key_Escape:
                return LeaveFullScreen();
            case Qt::Key_Left:
                return Seek(SeekTarget(Position(), -step, Length()));
            case Qt::Key_Right:
                return Seek(SeekTarget(Position(), step, Length()));
            case Qt::Key_Home:
                return Seek(0);
            case Qt::Key_Up:
                return volume_->setValue(volume_->value() + kVolumeStep);
            case Qt::Key_Down:
                return volume_->setValue(volume_->value() - kVolumeStep);
            default:
                return;
        }
    }

    void ShowState() {
        play_->setText(Playing() ? texts_.pause : texts_.play);
        mute_->setText(muted_ ? texts_.unmute : texts_.mute);
        const qint64 length = Length();
        seek_->setEnabled(length > 0);
        seek_->setRange(0, static_cast<int>(std::min<qint64>(length, INT_MAX)));
        if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(Position()));
        time_->setText(
            QString::fromStdString(PlaybackClock(Position())) + QStringLiteral(" / ") +
            (length > 0 ? QString::fromStdString(PlaybackClock(length)) : texts_.unknownLength));
        QStringList lines;
        if (Current() && playback_->Now().silent) lines << texts_.noSound;
        if (endedEarly_) lines << texts_.endedEarly.arg(QFileInfo(file_).fileName());
        SetLines(notice_, lines.join(u'\n'));
        notice_->setVisible(!lines.isEmpty() && message_->isHidden());
    }

    // `reason` gives the reason in the interface language of the moment.
    void Fail(std::function<QString()> reason) {
        Release();
        picture_->Clear();
        picture_->hide();
        endedEarly_ = false;
        failure_ = std::move(reason);
        ShowFailure();
        message_->show();
        ShowState();
        if (onFailed) onFailed(message_->text());
    }

    void ShowFailure() {
        SetLines(message_, texts_.cannotPlay.arg(QFileInfo(file_).fileName(), failure_()));
    }

    // The decoder and all it holds go; the next Play starts libmpv again.
    void Release() {
        playback_.reset();
        media_.reset();  // after the engine, which reads it
    }

    // Full screen takes the player out of its page into a window of its own
    // and puts it back when left.
    void ToggleFullScreen() {
        if (fullScreen_) return LeaveFullScreen();
        fullScreen_ = true;
        home_ = parentWidget();
        homeLayout_ = home_ && home_->layout() ? home_->layout()->indexOf(this) : -1;
        setParent(nullptr);
        showFullScreen();
        setFocus();
    }

    void LeaveFullScreen() {
        if (!fullScreen_) return;
        fullScreen_ = false;
        showNormal();
        if (home_) {
            setParent(home_);
            if (auto* box = qobject_cast<QBoxLayout*>(home_->layout()); box && homeLayout_ >= 0) {
                box->insertWidget(homeLayout_, this, 1);
            }
            show();
        }
        setFocus();
    }

    PlayerTexts texts_;
    QString file_;
    bool endedEarly_ = false;           // the file's end came before its length
    std::function<QString()> failure_;  // the reason of the message shown
    ElidedLabel* name_;
    PlayerPicture* picture_;
    QLabel* message_;
    QLabel* notice_;
    QToolButton* play_ = nullptr;
    SeekBar* seek_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* mute_ = nullptr;
    QSlider* volume_ = nullptr;
    QToolButton* full_ = nullptr;
    QToolButton* close_ = nullptr;
    int picturesOfFile_ = 0;
    bool muted_ = false;
    bool fullScreen_ = false;
    QWidget* home_ = nullptr;
    int homeLayout_ = -1;
    std::atomic<bool> wakePending_ = false;
    const std::filesystem::path module_;
    EngineHandle playback_;                  // while a file is open
    std::unique_ptr<LocalMediaFile> media_;  // the file it plays
};

}  // namespace

LocalPlayer* NewLocalPlayer(const std::filesystem::path& modules, QWidget* parent) {
    return new PlayerWidget(modules / "libpelorin-player.so", parent);
}

}  // namespace pelorin
