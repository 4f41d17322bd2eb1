// The program's own video player, on libmpv: the name of what plays, the
// picture (or, for a file with sound only or a video whose streams are being
// found, a still picture and a line), a line for what the user should know
// while it plays (no sound device, a file cut short), and under them a seek
// bar as wide as the player with the time and the length, then play/pause,
// mute and volume, the speed, the options (subtitles, audio track, and for a
// remote video its quality and sound only), the key list, full screen and
// close.
// Keys, whichever of the player's controls has the focus: Space or K pauses
// or plays (from the start again at the end), J and L seek 10 s, Left and
// Right 5 s, with Shift 30 s, Home and End go to the start and the end, 0 to
// 9 to 0 to 90 %, Up and Down set the volume, M mutes, [ and ] set the speed,
// C turns the subtitles on and off, "," and "." step a picture back and on
// (pausing), F toggles full screen and Escape leaves it (or ends the
// finding of a remote video's streams); a double-click on the picture
// toggles full screen. In full screen the controls and the name hide after
// 2 s without a mouse movement and come back with one. A file that cannot
// be played shows its name and the reason instead of the picture, and only
// "Kapat" acts then. The media engine is loaded for a file and goes, with
// its module, when playback ends (see EngineModule.h).
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <functional>
#include <memory>

#include "library/player/LocalPlayback.h"
#include "library/player/PlayerRules.h"
#include "library/qt/ElidedLabel.h"
#include "library/qt/EngineModule.h"
#include "library/qt/LocalPlayer.h"
#include "library/qt/PlayerPicture.h"
#include "library/qt/SeekBar.h"

namespace pelorin {
namespace {

using Kind = PlaybackEngine::Track::Kind;

constexpr qint64 kStepMs = 5000;
constexpr qint64 kJumpMs = 10000;
constexpr qint64 kLongStepMs = 30000;
constexpr int kVolumeStep = 5;
constexpr int kHideControlsMs = 2000;
constexpr int kNothingPlayedMs = 2000;
constexpr int kQualities[] = {360, 480, 720, 1080, 1440, 2160};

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

// A button as wide as the widest of its captions, so that nothing beside it
// moves when its caption changes.
void KeepWidth(QAbstractButton* button, std::initializer_list<QString> captions) {
    const QString shown = button->text();
    button->setMinimumWidth(0);
    button->setMaximumWidth(QWIDGETSIZE_MAX);
    int width = 0;
    for (const QString& caption : captions) {
        button->setText(caption);
        width = std::max(width, button->sizeHint().width());
    }
    button->setText(shown);
    button->setFixedWidth(width);
}

// A sentence ends with one full stop, whatever the reason brought.
QString WithoutFullStop(QString text) {
    while (text.endsWith(u'.')) text.chop(1);
    return text;
}

// The language a side-car subtitle names after the video's name: "tr" of
// "clip.tr.srt"; empty for "clip.srt".
std::string SideCarLanguage(const std::filesystem::path& video,
                            const std::filesystem::path& subtitle) {
    const std::string base = subtitle.stem().string();
    const std::string stem = video.stem().string();
    return base.size() > stem.size() + 1 ? base.substr(stem.size() + 1) : std::string();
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
        still_ = new QWidget(this);
        still_->setObjectName(QStringLiteral("PlayerStill"));
        still_->setMinimumSize(160, 120);
        stillPicture_ = new QLabel(still_);
        stillPicture_->setObjectName(QStringLiteral("PlayerStillPicture"));
        stillPicture_->setAlignment(Qt::AlignCenter);
        stillText_ = WrappedLines(still_, "PlayerStillText");
        stillText_->setAlignment(Qt::AlignCenter);
        auto* stillLayout = new QVBoxLayout(still_);
        stillLayout->addStretch(1);
        stillLayout->addWidget(stillPicture_);
        stillLayout->addWidget(stillText_);
        stillLayout->addStretch(1);
        still_->hide();
        message_ = WrappedLines(this, "PlayerMessage");
        message_->setAlignment(Qt::AlignCenter);
        message_->hide();
        onPage_ = new QPushButton(this);
        onPage_->setObjectName(QStringLiteral("PlayerPlayOnPage"));
        onPage_->setFocusPolicy(Qt::NoFocus);
        onPage_->hide();
        connect(onPage_, &QPushButton::clicked, this, [this] {
            Stop();
            if (onPlayOnPage) onPlayOnPage();
        });
        notice_ = WrappedLines(this, "PlayerNotice");
        notice_->hide();
        keyList_ = WrappedLines(this, "PlayerKeyList");
        keyList_->hide();

        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(name_);
        layout->addWidget(picture_, 1);
        layout->addWidget(still_, 1);
        layout->addWidget(message_, 1);
        layout->addWidget(onPage_, 0, Qt::AlignHCenter);
        layout->addWidget(notice_);
        layout->addWidget(keyList_);
        layout->addWidget(BuildControls());
        // A file read to its end that has shown no picture and played no
        // sound a while after it started plays nothing: some such files
        // would otherwise sit at their start for their whole length.
        nothingCheck_ = new QTimer(this);
        nothingCheck_->setSingleShot(true);
        nothingCheck_->setInterval(kNothingPlayedMs);
        connect(nothingCheck_, &QTimer::timeout, this, [this] {
            if (!Current() || failed_) return;
            const PlaybackEngine::State& now = playback_->Now();
            // Paused by the user before anything came is no proof (the
            // engine pausing itself at the end is).
            if (picturesOfFile_ > 0 || now.soundPlayed || userPaused_) return;
            if (now.readToEnd) {
                Fail([this] { return texts_.nothingToPlay; });
            } else {
                // Not read to its end yet (a slow disk, a busy machine): looked
                // at again later, until it plays something or is read whole.
                nothingCheck_->start();
            }
        });
        hideControls_ = new QTimer(this);
        hideControls_->setSingleShot(true);
        hideControls_->setInterval(kHideControlsMs);
        connect(hideControls_, &QTimer::timeout, this, [this] {
            if (!fullScreen_) return;
            controls_->hide();
            name_->hide();
        });
        // The player's keys act whichever of its controls has the focus, and
        // a mouse movement anywhere on it brings the controls back.
        setMouseTracking(true);
        for (QWidget* child : findChildren<QWidget*>()) {
            child->installEventFilter(this);
            child->setMouseTracking(true);
        }
    }

    ~PlayerWidget() override {
        if (finder_ && finding_) finder_->Cancel();
        Release();
    }

    void Play(const QString& file) override {
        Begin(file, QFileInfo(file).fileName());
        remote_.reset();
        BuildMenus();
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
        // The engine reads the file through the descriptor opened here; the
        // side-car subtitles are found by the file's own name.
        media_ = std::move(media);
        PlaybackEngine::Media opened;
        const std::filesystem::path path(QFile::encodeName(info.absoluteFilePath()).toStdString());
        opened.address = media_->EnginePath();
        for (const std::filesystem::path& subtitle : SideCarSubtitles(path)) {
            opened.subtitles.emplace_back(SideCarLanguage(path, subtitle), subtitle.string());
        }
        Open(opened);
    }

    void PlayRemote(const RemoteVideo& video) override {
        Begin(QString::fromStdString(video.watch), video.title);
        Release();  // what played before stops while the streams are found
        remote_ = video;
        BuildMenus();
        ShowStill(video.picture.isNull() ? QPixmap() : QPixmap::fromImage(video.picture),
                  [this] { return texts_.preparing; });
        Find(0);
    }

    void SetStreamFinder(StreamFinder* finder) override { finder_ = finder; }

    void SetTexts(const PlayerTexts& texts) override {
        texts_ = texts;
        close_->setText(texts_.close);
        onPage_->setText(texts_.playOnPage);
        options_->setToolTip(texts_.options);
        keys_->setToolTip(texts_.keys);
        SetLines(keyList_, texts_.keyList);
        KeepWidth(play_, {texts_.play, texts_.pause});
        KeepWidth(mute_, {texts_.mute, texts_.unmute});
        KeepWidth(full_, {texts_.fullScreen, texts_.leaveFullScreen});
        KeepWidth(speed_, {QString::fromUtf8(SpeedText(0.25, texts_.langCode))});
        if (!message_->isHidden()) ShowFailure();
        if (!still_->isHidden()) ShowStillText();
        BuildMenus();
        ShowState();
    }

    void TogglePause() override {
        if (failed_) return;
        if (!playback_) {
            if (!file_.isEmpty() && !finding_) Replay();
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
        userPaused_ = playback_->Now().paused;
        ShowState();
        if (onPaused) onPaused(playback_->Now().paused);
    }

    void SetPaused(bool paused) override {
        if (!Current()) return;
        // Held at its end, a file plays on from the start whether or not
        // the engine has said yet that it paused there.
        const bool again = !paused && playback_->Now().atEnd;
        if (!again && playback_->Now().paused == paused) return;
        TogglePause();
    }

    void Stop() override {
        EndFinding();
        Release();
        picture_->Clear();
        LeaveFullScreen();
        ShowState();
    }

    bool Playing() const override {
        return Current() && !playback_->Now().paused && !playback_->Now().atEnd;
    }

    bool Active() const override { return finding_ || playback_ != nullptr; }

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
    QString Still() const override { return still_->isHidden() ? QString() : stillText_->text(); }
    int FramesPainted() const override { return picture_->FramesPainted(); }
    double Speed() const override { return rate_; }
    bool Muted() const override { return muted_; }
    int Quality() const override { return remote_ ? remote_->quality : 0; }
    bool FullScreen() const override { return fullScreen_; }

    void SetSpeed(double value) override {
        const auto speeds = PlayerSpeeds();
        rate_ = std::clamp(value, speeds.front(), speeds.back());
        if (playback_) playback_->SetSpeed(rate_);
        ShowChoices();
        ShowState();
    }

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
        if (event->type() == QEvent::MouseMove) Moved();
        return LocalPlayer::eventFilter(watched, event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (!IsPlayerKey(*event)) return LocalPlayer::keyPressEvent(event);
        OnKey(*event);
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        Moved();
        LocalPlayer::mouseMoveEvent(event);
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
    QWidget* BuildControls() {
        controls_ = new QWidget(this);
        controls_->setObjectName(QStringLiteral("PlayerControls"));
        play_ = Button("PlayerPlay");
        seek_ = new SeekBar(controls_);
        seek_->onSeek = [this](int ms) { Seek(ms); };
        time_ = TextLine(controls_, "PlayerTime");
        // As wide as the longest time, whatever time it shows.
        time_->setFixedWidth(
            time_->fontMetrics().horizontalAdvance(QStringLiteral("0:00:00 / 0:00:00")));
        time_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        mute_ = Button("PlayerMute");
        volume_ = new QSlider(Qt::Horizontal, controls_);
        volume_->setObjectName(QStringLiteral("PlayerVolume"));
        volume_->setRange(0, 100);
        volume_->setValue(80);
        volume_->setFixedWidth(56);
        volume_->setFocusPolicy(Qt::NoFocus);  // Up and Down set it from anywhere
        speed_ = Button("PlayerSpeed");
        speedMenu_ = new QMenu(this);
        speedMenu_->setObjectName(QStringLiteral("PlayerSpeedMenu"));
        options_ = Button("PlayerOptions");
        options_->setText(QStringLiteral("⋯"));
        optionsMenu_ = new QMenu(this);
        optionsMenu_->setObjectName(QStringLiteral("PlayerOptionsMenu"));
        subtitleMenu_ = new QMenu(optionsMenu_);
        subtitleMenu_->setObjectName(QStringLiteral("PlayerSubtitleMenu"));
        audioMenu_ = new QMenu(optionsMenu_);
        audioMenu_->setObjectName(QStringLiteral("PlayerAudioMenu"));
        qualityMenu_ = new QMenu(optionsMenu_);
        qualityMenu_->setObjectName(QStringLiteral("PlayerQualityMenu"));
        keys_ = Button("PlayerKeys");
        keys_->setText(QStringLiteral("?"));
        keys_->setCheckable(true);
        full_ = Button("PlayerFullScreen");
        close_ = Button("PlayerClose");

        connect(play_, &QToolButton::clicked, this, [this] { TogglePause(); });
        connect(mute_, &QToolButton::clicked, this, [this] { ToggleMute(); });
        connect(volume_, &QSlider::valueChanged, this, [this](int value) {
            if (playback_) playback_->SetVolume(value);
        });
        // The menus open without waiting for their choice.
        connect(speed_, &QToolButton::clicked, this, [this] { Pop(speedMenu_, speed_); });
        connect(options_, &QToolButton::clicked, this, [this] { Pop(optionsMenu_, options_); });
        connect(keys_, &QToolButton::toggled, keyList_, &QWidget::setVisible);
        connect(full_, &QToolButton::clicked, this, [this] { ToggleFullScreen(); });
        connect(close_, &QToolButton::clicked, this, [this] { CloseByUser(); });

        // The seek bar takes the width its row leaves, beside the time, the
        // key list's button, full screen and close; under them the buttons
        // that act on the sound and the picture.
        auto* seekRow = new QHBoxLayout;
        seekRow->setSpacing(2);
        seekRow->addWidget(seek_, 1);
        seekRow->addWidget(time_);
        seekRow->addWidget(keys_);
        seekRow->addWidget(full_);
        seekRow->addWidget(close_);
        // Room for the buttons in either language at the program's own size.
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(2);
        buttons->addWidget(play_);
        buttons->addWidget(mute_);
        buttons->addWidget(volume_);
        buttons->addWidget(speed_);
        buttons->addWidget(options_);
        buttons->addStretch(1);
        auto* controls = new QVBoxLayout(controls_);
        controls->setContentsMargins(0, 0, 0, 0);
        controls->setSpacing(2);
        controls->addLayout(seekRow);
        controls->addLayout(buttons);
        return controls_;
    }

    QToolButton* Button(const char* name) {
        auto* button = new QToolButton(controls_);
        button->setObjectName(QLatin1String(name));
        button->setFocusPolicy(Qt::NoFocus);  // keys go to the player
        return button;
    }

    void Pop(QMenu* menu, QWidget* under) {
        BuildMenus();
        menu->popup(under->mapToGlobal(QPoint(0, under->height())));
    }

    // The speed menu, and the options menu from what the file offers: made
    // again when the tracks, the texts or the kind of video change, never
    // from one of their own actions (each choice only moves the checks).
    void BuildMenus() {
        speedMenu_->clear();
        for (const double s : PlayerSpeeds()) {
            QAction* action =
                speedMenu_->addAction(QString::fromUtf8(SpeedText(s, texts_.langCode)));
            action->setCheckable(true);
            action->setData(s);
            connect(action, &QAction::triggered, this, [this, s] { SetSpeed(s); });
        }
        optionsMenu_->clear();
        subtitleMenu_->clear();
        audioMenu_->clear();
        qualityMenu_->clear();
        subtitleMenu_->setTitle(texts_.subtitles);
        audioMenu_->setTitle(texts_.audioTrack);
        qualityMenu_->setTitle(texts_.quality);
        optionsMenu_->addMenu(subtitleMenu_);
        optionsMenu_->addMenu(audioMenu_);
        QAction* off = subtitleMenu_->addAction(texts_.subtitlesOff);
        off->setCheckable(true);
        off->setData(QVariant::fromValue<qint64>(0));
        connect(off, &QAction::triggered, this, [this] { PickTrack(Kind::Subtitle, 0); });
        if (playback_) {
            for (const PlaybackEngine::Track& track : playback_->Tracks()) {
                QMenu* into = track.kind == Kind::Subtitle ? subtitleMenu_ : audioMenu_;
                QAction* action = into->addAction(TrackName(track));
                action->setCheckable(true);
                action->setData(QVariant::fromValue<qint64>(track.id));
                connect(action, &QAction::triggered, this,
                        [this, kind = track.kind, id = track.id] { PickTrack(kind, id); });
            }
        }
        subtitleMenu_->menuAction()->setEnabled(subtitleMenu_->actions().size() > 1);
        audioMenu_->menuAction()->setEnabled(audioMenu_->actions().size() > 1);
        soundOnly_ = nullptr;
        if (remote_) {
            optionsMenu_->addMenu(qualityMenu_);
            for (const int height : kQualities) {
                QAction* action = qualityMenu_->addAction(QStringLiteral("%1p").arg(height));
                action->setCheckable(true);
                action->setData(height);
                connect(action, &QAction::triggered, this, [this, height] { SetQuality(height); });
            }
            soundOnly_ = optionsMenu_->addAction(texts_.soundOnly);
            soundOnly_->setObjectName(QStringLiteral("PlayerSoundOnly"));
            soundOnly_->setCheckable(true);
            connect(soundOnly_, &QAction::triggered, this,
                    [this](bool on) { SetQuality(on ? 0 : lastHeight_); });
        }
        ShowChoices();
    }

    // The menus' checks: the speed, the tracks picked, the quality.
    void ShowChoices() {
        for (QAction* action : speedMenu_->actions()) {
            action->setChecked(std::abs(action->data().toDouble() - rate_) < 1e-9);
        }
        const auto picked = [this](Kind kind, QMenu* menu) {
            std::int64_t selected = 0;
            if (playback_) {
                for (const PlaybackEngine::Track& track : playback_->Tracks()) {
                    if (track.kind == kind && track.selected) selected = track.id;
                }
            }
            for (QAction* action : menu->actions()) {
                action->setChecked(action->data().toLongLong() == selected);
            }
        };
        picked(Kind::Subtitle, subtitleMenu_);
        picked(Kind::Audio, audioMenu_);
        for (QAction* action : qualityMenu_->actions()) {
            action->setChecked(remote_ && action->data().toInt() == remote_->quality);
        }
        if (soundOnly_) soundOnly_->setChecked(remote_ && remote_->quality == 0);
    }

    QString TrackName(const PlaybackEngine::Track& track) const {
        QStringList parts;
        if (!track.language.empty()) parts << QString::fromStdString(track.language);
        if (!track.title.empty()) parts << QString::fromStdString(track.title);
        return parts.isEmpty() ? texts_.track.arg(track.id) : parts.join(QStringLiteral(" – "));
    }

    void PickTrack(Kind kind, std::int64_t id) {
        if (!Current()) return;
        playback_->SelectTrack(kind, id);
        if (kind == Kind::Subtitle && id > 0) lastSubtitle_ = id;
        ShowChoices();
    }

    // C: the subtitles off, or back on (the one shown last, else the first).
    void ToggleSubtitles() {
        if (!Current()) return;
        std::int64_t shown = 0, first = 0, last = 0;
        for (const PlaybackEngine::Track& track : playback_->Tracks()) {
            if (track.kind != Kind::Subtitle) continue;
            if (!first) first = track.id;
            if (track.id == lastSubtitle_) last = track.id;
            if (track.selected) shown = track.id;
        }
        if (shown) {
            lastSubtitle_ = shown;
            PickTrack(Kind::Subtitle, 0);
        } else if (last || first) {
            PickTrack(Kind::Subtitle, last ? last : first);
        }
    }

    // Another quality: the streams are found again, and play on from the
    // moment they come.
    void SetQuality(int height) {
        if (!remote_ || failed_) return;
        if (height > 0) lastHeight_ = height;
        remote_->quality = height;
        ShowChoices();
        Find(Position());
    }

    void ToggleMute() {
        if (failed_) return;
        muted_ = !muted_;
        if (playback_) playback_->SetMuted(muted_);
        ShowState();
    }

    bool Current() const { return playback_ && playback_->Current(); }

    // What every play does first: the name, no message, the controls on.
    void Begin(const QString& file, const QString& title) {
        EndFinding();
        file_ = file;
        title_ = title;
        failed_ = false;
        message_->hide();
        onPage_->hide();
        still_->hide();
        picture_->show();
        picture_->Clear();
        name_->SetFullText(title);
        endedEarly_ = false;
        picturesOfFile_ = 0;
        started_ = false;
        userPaused_ = false;
        lastSubtitle_ = 0;
        seek_->setValue(0);
        EnableControls(true);
    }

    void Replay() {
        if (remote_) {
            const RemoteVideo video = *remote_;
            return PlayRemote(video);
        }
        Play(file_);
    }

    void Open(PlaybackEngine::Media media) {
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
        playback_->SetSpeed(rate_);
        playback_->Open(media);
        ShowState();
        setFocus();
    }

    // The remote video's streams, to play from `from` (ms).
    void Find(qint64 from) {
        if (!finder_) {
            return Fail([] { return QStringLiteral("no stream finder"); });
        }
        finding_ = true;
        ShowState();
        setFocus();
        const int search = ++finds_;
        finder_->Find(
            remote_->watch, remote_->quality,
            [this, search, from](std::optional<PlaybackEngine::Media> media, const QString& error) {
                if (search != finds_ || !finding_) return;
                finding_ = false;
                if (!media) {
                    return Fail([error] { return WithoutFullStop(error); });
                }
                // A quality changed while playing goes on from where it is now.
                media->start = Current() ? Position() : from;
                still_->hide();
                picture_->show();
                picturesOfFile_ = 0;
                started_ = false;
                Open(*media);
            });
    }

    void EndFinding() {
        if (!finding_) return;
        finding_ = false;
        ++finds_;
        if (finder_) finder_->Cancel();
    }

    void CloseByUser() {
        Stop();
        if (onClose) onClose();
    }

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
        const PlaybackEngine::State& now = playback_->Now();
        if (news.ended) {
            // Streams announced, but not a picture or a moment of sound in them.
            if (picturesOfFile_ == 0 && !now.soundPlayed) {
                return Fail([this] { return texts_.nothingToPlay; });
            }
            if (EndedEarly(now.position, now.length)) {
                endedEarly_ = true;
            }
        }
        if (news.tracks) {
            BuildMenus();
            ShowSoundOnly();
        }
        if (Current() && !started_) {
            started_ = true;
            if (!remote_) nothingCheck_->start();
            if (onStarted) onStarted(file_, title_);
        }
        if (news.changed || news.ended) ShowState();
        if (news.changed && onPosition) onPosition(Position(), Length());
        if (news.ended && onEnded) onEnded();
    }

    // A file with sound and no picture shows the program's picture and says so.
    void ShowSoundOnly() {
        if (!Current()) return;
        const PlaybackEngine::State& now = playback_->Now();
        if (now.hasSound && !now.hasPicture) {
            ShowStill(QApplication::windowIcon().pixmap(96, 96),
                      [this] { return texts_.noPicture; });
        } else if (now.hasPicture && !finding_) {
            still_->hide();
            picture_->show();
        }
    }

    void ShowStill(const QPixmap& picture, std::function<QString()> text) {
        stillPicture_->setPixmap(picture);
        stillPicture_->setVisible(!picture.isNull());
        stillLine_ = std::move(text);
        ShowStillText();
        picture_->hide();
        still_->show();
    }

    void ShowStillText() {
        if (stillLine_) SetLines(stillText_, stillLine_());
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
            case Qt::Key_End:
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_F:
            case Qt::Key_K:
            case Qt::Key_J:
            case Qt::Key_L:
            case Qt::Key_M:
            case Qt::Key_C:
            case Qt::Key_Comma:
            case Qt::Key_Period:
                return mods == Qt::NoModifier;
            case Qt::Key_BracketLeft:
            case Qt::Key_BracketRight:
                // Typed with AltGr on some keyboards.
                return !(mods & (Qt::ControlModifier | Qt::MetaModifier));
            case Qt::Key_Escape:
                return mods == Qt::NoModifier && (fullScreen_ || finding_);
            default:
                return key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9 && mods == Qt::NoModifier;
        }
    }

    void OnKey(const QKeyEvent& key) {
        if (key.key() == Qt::Key_Escape) {
            if (fullScreen_) return LeaveFullScreen();
            return CloseByUser();  // ends the finding
        }
        if (key.key() == Qt::Key_F) return ToggleFullScreen();
        if (failed_) return;  // after an error only "Kapat" acts
        const bool shift = key.modifiers() & Qt::ShiftModifier;
        const qint64 step = shift ? kLongStepMs : kStepMs;
        if (key.key() >= Qt::Key_0 && key.key() <= Qt::Key_9) {
            if (Length() > 0) Seek(DigitTarget(key.key() - Qt::Key_0, Length()));
            return;
        }
        switch (key.key()) {
            case Qt::Key_Space:
            case Qt::Key_K:
                return TogglePause();
            case Qt::Key_Left:
                return Seek(SeekTarget(Position(), -step, Length()));
            case Qt::Key_Right:
                return Seek(SeekTarget(Position(), step, Length()));
            case Qt::Key_J:
                return Seek(SeekTarget(Position(), -kJumpMs, Length()));
            case Qt::Key_L:
                return Seek(SeekTarget(Position(), kJumpMs, Length()));
            case Qt::Key_Home:
                return Seek(0);
            case Qt::Key_End:
                return Seek(Length());
            case Qt::Key_Up:
                return volume_->setValue(volume_->value() + kVolumeStep);
            case Qt::Key_Down:
                return volume_->setValue(volume_->value() - kVolumeStep);
            case Qt::Key_M:
                return ToggleMute();
            case Qt::Key_C:
                return ToggleSubtitles();
            case Qt::Key_BracketLeft:
                return SetSpeed(NextSpeed(rate_, false));
            case Qt::Key_BracketRight:
                return SetSpeed(NextSpeed(rate_, true));
            case Qt::Key_Comma:
            case Qt::Key_Period:
                // A picture at a time, paused: a press while playing pauses first.
                if (Current()) {
                    playback_->SetPaused(true);
                    userPaused_ = true;
                    playback_->StepFrame(key.key() == Qt::Key_Comma);
                    ShowState();
                }
                return;
            default:
                return;
        }
    }

    void ShowState() {
        play_->setText(Playing() ? texts_.pause : texts_.play);
        mute_->setText(muted_ ? texts_.unmute : texts_.mute);
        speed_->setText(QString::fromUtf8(SpeedText(rate_, texts_.langCode)));
        speed_->setToolTip(texts_.speed);
        full_->setText(fullScreen_ ? texts_.leaveFullScreen : texts_.fullScreen);
        const qint64 length = Length();
        seek_->setEnabled(length > 0 && !failed_);
        seek_->setRange(0, static_cast<int>(std::min<qint64>(length, INT_MAX)));
        if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(Position()));
        time_->setText(
            QString::fromStdString(PlaybackClock(Position())) + QStringLiteral(" / ") +
            (length > 0 ? QString::fromStdString(PlaybackClock(length)) : texts_.unknownLength));
        QStringList lines;
        if (finding_ && Current()) lines << texts_.preparing;  // another quality
        if (Current() && playback_->Now().silent) lines << texts_.noSound;
        if (endedEarly_) lines << texts_.endedEarly.arg(title_);
        SetLines(notice_, lines.join(u'\n'));
        notice_->setVisible(!lines.isEmpty() && message_->isHidden());
    }

    // After an error only "Kapat" (and the page's file list) acts.
    void EnableControls(bool on) {
        for (QWidget* control :
             std::initializer_list<QWidget*>{play_, mute_, volume_, speed_, options_, full_}) {
            control->setEnabled(on);
        }
    }

    // `reason` gives the reason in the interface language of the moment.
    void Fail(std::function<QString()> reason) {
        EndFinding();
        Release();
        LeaveFullScreen();
        picture_->Clear();
        picture_->hide();
        still_->hide();
        endedEarly_ = false;
        failed_ = true;
        failure_ = std::move(reason);
        ShowFailure();
        message_->show();
        onPage_->setVisible(remote_.has_value() && onPlayOnPage != nullptr);
        EnableControls(false);
        ShowState();
        if (onFailed) onFailed(message_->text());
    }

    void ShowFailure() { SetLines(message_, texts_.cannotPlay.arg(title_, failure_())); }

    // The decoder and all it holds go; the next Play starts libmpv again.
    void Release() {
        playback_.reset();
        media_.reset();  // after the engine, which reads it
    }

    // Moving the mouse shows the controls, which hide again in full screen
    // after a while without a movement.
    void Moved() {
        if (!fullScreen_) return;
        controls_->show();
        name_->show();
        hideControls_->start();
    }

    // Full screen takes the player out of its page into a window of its own
    // and puts it back when left.
    void ToggleFullScreen() {
        if (fullScreen_) return LeaveFullScreen();
        if (failed_) return;
        fullScreen_ = true;
        home_ = parentWidget();
        homeLayout_ = home_ && home_->layout() ? home_->layout()->indexOf(this) : -1;
        setParent(nullptr);
        showFullScreen();
        setFocus();
        hideControls_->start();
        ShowState();
    }

    void LeaveFullScreen() {
        if (!fullScreen_) return;
        fullScreen_ = false;
        hideControls_->stop();
        controls_->show();
        name_->show();
        showNormal();
        if (home_) {
            setParent(home_);
            if (auto* box = qobject_cast<QBoxLayout*>(home_->layout()); box && homeLayout_ >= 0) {
                box->insertWidget(homeLayout_, this, 1);
            }
            show();
        }
        setFocus();
        ShowState();
    }

    PlayerTexts texts_;
    QString file_;
    QString title_;
    std::optional<RemoteVideo> remote_;  // while a remote video is played
    StreamFinder* finder_ = nullptr;
    bool finding_ = false;
    int finds_ = 0;            // the last finding's number: older answers are dropped
    int lastHeight_ = 1080;    // the quality sound only goes back to
    bool endedEarly_ = false;  // the file's end came before its length
    bool failed_ = false;
    bool started_ = false;              // onStarted told for this play
    bool userPaused_ = false;           // the user paused this play
    std::function<QString()> failure_;  // the reason of the message shown
    std::function<QString()> stillLine_;
    std::int64_t lastSubtitle_ = 0;
    double rate_ = 1.0;
    ElidedLabel* name_;
    PlayerPicture* picture_;
    QWidget* still_;
    QLabel* stillPicture_;
    QLabel* stillText_;
    QLabel* message_;
    QPushButton* onPage_;
    QLabel* notice_;
    QLabel* keyList_;
    QWidget* controls_ = nullptr;
    QToolButton* play_ = nullptr;
    SeekBar* seek_ = nullptr;
    QLabel* time_ = nullptr;
    QToolButton* mute_ = nullptr;
    QSlider* volume_ = nullptr;
    QToolButton* speed_ = nullptr;
    QMenu* speedMenu_ = nullptr;
    QToolButton* options_ = nullptr;
    QMenu* optionsMenu_ = nullptr;
    QMenu* subtitleMenu_ = nullptr;
    QMenu* audioMenu_ = nullptr;
    QMenu* qualityMenu_ = nullptr;
    QAction* soundOnly_ = nullptr;
    QToolButton* keys_ = nullptr;
    QToolButton* full_ = nullptr;
    QToolButton* close_ = nullptr;
    QTimer* hideControls_ = nullptr;
    QTimer* nothingCheck_ = nullptr;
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
