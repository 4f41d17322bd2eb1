// The local video player of the FLV Player page, on Qt Multimedia: the
// picture, and under it play/pause, a seek bar with the time and the length,
// volume and mute, full screen and close, with the file's name above.
// Keys: Space pauses, F toggles full screen, Escape leaves it, Left and
// Right seek 5 s; a double-click on the picture toggles full screen. A file
// that cannot be read or decoded shows its name and the reason instead of
// the picture. Built as a module of its own (see LocalPlayer.h).
#include <QAudioOutput>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QSlider>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <algorithm>
#include <functional>

#include "library/qt/LocalPlayer.h"

namespace pelorin {
namespace {

constexpr qint64 kSeekStepMs = 5000;

// Minutes are not split into hours, and part seconds are dropped: 61,999 ms reads "1:01", an hour
// "60:00".
QString Clock(qint64 ms) {
    const qint64 seconds = ms / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// The picture: the last frame, scaled to fit, on black. Frames are drawn
// by the widget itself, so the player works on any platform, off screen
// included.
class Picture : public QWidget {
  public:
    explicit Picture(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("PlayerPicture"));
        setMinimumSize(160, 120);
        // Qt then clears nothing behind the widget, so paintEvent has to cover every pixel itself;
        // its black fill does that.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void Show(QImage frame) {
        frame_ = std::move(frame);
        // Only asks for a repaint: if several frames come before Qt paints, the last one is drawn.
        update();
    }
    void Clear() { Show({}); }
    std::function<void()> onDoubleClick;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::black);
        if (frame_.isNull()) return;
        // A 1920 x 1080 frame in an 800 x 600 widget becomes 800 x 450 and is drawn 75 pixels
        // down, with black above and below.
        const QSize size = frame_.size().scaled(this->size(), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2),
                           size);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, frame_);
    }
    void mouseDoubleClickEvent(QMouseEvent*) override {
        if (onDoubleClick) onDoubleClick();
    }

  private:
    QImage frame_;
};

// Ties the controls to one QMediaPlayer, which holds the playback state: buttons and keys give it
// orders, and its signals bring the labels and the seek bar up to date. Whether message_ is hidden
// doubles as the failure flag: Fail shows it, Play hides it again, and while it shows TogglePause
// does nothing. The tests use isHidden, not isVisible, so a page that is itself out of sight does
// not count as a failure.
class PlayerWidget : public LocalPlayer {
  public:
    explicit PlayerWidget(QWidget* parent) : LocalPlayer(parent) {
        setObjectName(QStringLiteral("LocalPlayer"));
        setFocusPolicy(Qt::StrongFocus);
        name_ = new QLabel(this);
        name_->setObjectName(QStringLiteral("PlayerFile"));
        // A file name with markup in it is shown as it is written.
        name_->setTextFormat(Qt::PlainText);
        picture_ = new Picture(this);
        picture_->onDoubleClick = [this] { ToggleFullScreen(); };
        message_ = new QLabel(this);
        message_->setObjectName(QStringLiteral("PlayerMessage"));
        message_->setTextFormat(Qt::PlainText);
        message_->setWordWrap(true);
        message_->setAlignment(Qt::AlignCenter);
        message_->hide();

        play_ = Button(QStringLiteral("PlayerPlay"));
        seek_ = new QSlider(Qt::Horizontal, this);
        seek_->setObjectName(QStringLiteral("PlayerSeek"));
        seek_->setEnabled(false);
        time_ = new QLabel(this);
        time_->setObjectName(QStringLiteral("PlayerTime"));
        mute_ = Button(QStringLiteral("PlayerMute"));
        volume_ = new QSlider(Qt::Horizontal, this);
        volume_->setObjectName(QStringLiteral("PlayerVolume"));
        volume_->setRange(0, 100);
        // Set before valueChanged is connected, so it does not reach the audio output; the 0.8
        // given to audio_ below has to match it.
        volume_->setValue(80);
        volume_->setFixedWidth(80);
        full_ = Button(QStringLiteral("PlayerFullScreen"));
        close_ = Button(QStringLiteral("PlayerClose"));

        auto* controls = new QHBoxLayout;
        controls->addWidget(play_);
        controls->addWidget(seek_, 1);
        controls->addWidget(time_);
        controls->addWidget(mute_);
        controls->addWidget(volume_);
        controls->addWidget(full_);
        controls->addWidget(close_);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(name_);
        layout->addWidget(picture_, 1);
        // Has the picture's stretch, since one takes the other's place: Play shows the picture and
        // Fail the message.
        layout->addWidget(message_, 1);
        layout->addLayout(controls);

        sink_ = new QVideoSink(this);
        sink_->setObjectName(QStringLiteral("PlayerSink"));
        audio_ = new QAudioOutput(this);
        audio_->setVolume(0.8f);
        player_ = new QMediaPlayer(this);
        player_->setVideoSink(sink_);
        player_->setAudioOutput(audio_);

        connect(sink_, &QVideoSink::videoFrameChanged, this, [this](const QVideoFrame& frame) {
            // An invalid frame carries no picture. Skipping it leaves the last picture on screen
            // and keeps frames_ a count of real ones, which the check at the end of the media
            // relies on.
            if (!frame.isValid()) return;
            ++frames_;
            picture_->Show(frame.toImage());
        });
        connect(player_, &QMediaPlayer::playbackStateChanged, this, [this] { ShowState(); });
        connect(player_, &QMediaPlayer::durationChanged, this, [this](qint64 length) {
            // The bar's range is the file in milliseconds, so its value is a position as it
            // stands. It stays disabled while the length is unknown.
            seek_->setEnabled(length > 0);
            seek_->setRange(0, static_cast<int>(length));
            ShowTime();
        });
        connect(player_, &QMediaPlayer::positionChanged, this, [this](qint64 position) {
            // While the user drags the handle, playback must not pull it back.
            if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(position));
            ShowTime();
        });
        connect(player_, &QMediaPlayer::mediaStatusChanged, this,
                [this](QMediaPlayer::MediaStatus status) {
                    if (status == QMediaPlayer::EndOfMedia) {
                        // A file cut short may end without a single picture.
                        if (frames_ == 0 && !player_->hasAudio()) return Fail(texts_.nothingShown);
                        if (onEnded) onEnded();
                    }
                    // If errorOccurred has already led to Fail, the message is showing; this keeps
                    // its reason and does not call onFailed again.
                    if (status == QMediaPlayer::InvalidMedia && message_->isHidden()) {
                        Fail(player_->errorString());
                    }
                });
        connect(player_, &QMediaPlayer::errorOccurred, this,
                [this](QMediaPlayer::Error, const QString& reason) { Fail(reason); });
        // sliderMoved comes from the user's dragging, not from setValue, so the position updates
        // above do not turn into seeks.
        connect(seek_, &QSlider::sliderMoved, this, [this](int ms) { Seek(ms); });
        connect(play_, &QToolButton::clicked, this, [this] { TogglePause(); });
        connect(mute_, &QToolButton::clicked, this, [this] {
            audio_->setMuted(!audio_->isMuted());
            ShowState();
        });
        connect(volume_, &QSlider::valueChanged, this,
                [this](int value) { audio_->setVolume(static_cast<float>(value) / 100.0f); });
        connect(full_, &QToolButton::clicked, this, [this] { ToggleFullScreen(); });
        // The player is back in its page before onClose runs, so the owner finds it in its usual
        // place.
        connect(close_, &QToolButton::clicked, this, [this] {
            player_->stop();
            LeaveFullScreen();
            if (onClose) onClose();
        });
    }

    void Play(const QString& file) override {
        // Set before setSource, which can lead to Fail before it returns; Fail takes the file's
        // name from here.
        file_ = file;
        message_->hide();
        picture_->show();
        picture_->Clear();
        name_->setText(QFileInfo(file).fileName());
        seek_->setEnabled(false);
        seek_->setValue(0);
        // Counts afresh for each file; a count left from the one before would hide that this one
        // showed nothing.
        frames_ = 0;
        player_->setSource(QUrl::fromLocalFile(file));
        if (!message_->isHidden()) return;  // the file could not even be opened
        player_->play();
        setFocus();
    }

    void SetTexts(const PlayerTexts& texts) override {
        texts_ = texts;
        full_->setText(texts_.fullScreen);
        close_->setText(texts_.close);
        ShowState();
        ShowTime();
    }

    void TogglePause() override {
        if (!message_->isHidden()) return;
        // Anything but playing starts playback, so a stopped player starts again just as a paused
        // one goes on.
        if (player_->playbackState() == QMediaPlayer::PlayingState) {
            player_->pause();
        } else {
            player_->play();
        }
    }
    void Stop() override {
        player_->stop();
        LeaveFullScreen();
    }
    bool Playing() const override { return player_->playbackState() == QMediaPlayer::PlayingState; }
    void Seek(qint64 ms) override {
        const qint64 length = player_->duration();
        // With a known length the target is kept inside the file: 5 s back from 3,000 ms gives 0,
        // and 5 s on from 58,000 ms of 60,000 gives 60,000. The arrow keys rely on this and do no
        // check of their own.
        player_->setPosition(std::clamp<qint64>(ms, 0, length > 0 ? length : ms));
    }
    qint64 Position() const override { return player_->position(); }
    QString File() const override { return file_; }
    QString Message() const override { return message_->isHidden() ? QString() : message_->text(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        switch (event->key()) {
            case Qt::Key_Space:
                TogglePause();
                break;
            case Qt::Key_F:
                ToggleFullScreen();
                break;
            case Qt::Key_Escape:
                LeaveFullScreen();
                break;
            case Qt::Key_Left:
                Seek(Position() - kSeekStepMs);
                break;
            case Qt::Key_Right:
                Seek(Position() + kSeekStepMs);
                break;
            default:
                // Other keys go to the base class and skip the accept below, so a parent can still
                // have them.
                LocalPlayer::keyPressEvent(event);
                return;
        }
        event->accept();
    }

  private:
    QToolButton* Button(const QString& name) {
        auto* button = new QToolButton(this);
        button->setObjectName(name);
        button->setFocusPolicy(Qt::NoFocus);  // keys go to the player
        return button;
    }

    // Reads the player and the audio output instead of keeping flags of its own. Muting and new
    // texts change no playback state, so their handlers call this themselves.
    void ShowState() {
        play_->setText(Playing() ? texts_.pause : texts_.play);
        mute_->setText(audio_->isMuted() ? texts_.unmute : texts_.mute);
    }

    void ShowTime() {
        const qint64 length = player_->duration();
        time_->setText(Clock(player_->position()) + QStringLiteral(" / ") +
                       (length > 0 ? Clock(length) : texts_.unknownLength));
    }

    // Stops playback and puts the message where the picture was. The message is in place before
    // onFailed runs, so Message() already returns it to the callback.
    void Fail(const QString& reason) {
        player_->stop();
        picture_->Clear();
        picture_->hide();
        // Both values go in with one arg call: a "%2" inside a file name is then not taken for a
        // place to fill.
        const QString message = texts_.cannotPlay.arg(
            QFileInfo(file_).fileName(), reason.isEmpty() ? QStringLiteral("?") : reason);
        message_->setText(message);
        message_->show();
        if (onFailed) onFailed(message);
    }

    // Full screen takes the player out of its page into a window of its own
    // and puts it back when left.
    void ToggleFullScreen() {
        if (fullScreen_) return LeaveFullScreen();
        fullScreen_ = true;
        home_ = parentWidget();
        // Read while the player is still in its page, because a layout drops a widget that gets
        // another parent. -1 means there is no place to return to.
        homeLayout_ = home_ && home_->layout() ? home_->layout()->indexOf(this) : -1;
        setParent(nullptr);
        showFullScreen();
        setFocus();
    }

    // Does nothing outside full screen, so Stop, Escape and the close button call it without
    // asking first.
    void LeaveFullScreen() {
        if (!fullScreen_) return;
        fullScreen_ = false;
        showNormal();
        if (home_) {
            setParent(home_);
            // Only a box layout can take the player back at its old index, again with stretch 1.
            // Otherwise it becomes a plain child of the page.
            if (auto* box = qobject_cast<QBoxLayout*>(home_->layout()); box && homeLayout_ >= 0) {
                box->insertWidget(homeLayout_, this, 1);
            }
            // Changing the parent hides a widget, so it has to be shown again.
            show();
        }
        setFocus();
    }

    PlayerTexts texts_;
    QString file_;
    QLabel* name_;
    Picture* picture_;
    QLabel* message_;
    QToolButton* play_;
    QSlider* seek_;
    QLabel* time_;
    QToolButton* mute_;
    QSlider* volume_;
    QToolButton* full_;
    QToolButton* close_;
    QVideoSink* sink_;
    QAudioOutput* audio_;
    QMediaPlayer* player_;
    int frames_ = 0;  // pictures shown of this file
    bool fullScreen_ = false;
    // The parent and the layout index to go back to, filled on entering full screen and read only
    // on leaving it.
    QWidget* home_ = nullptr;
    int homeLayout_ = -1;
};

}  // namespace
}  // namespace pelorin

// C linkage keeps the exported name unmangled, so it can be looked up as written. A parent given
// here owns the player for as long as the player stays its child.
extern "C" Q_DECL_EXPORT pelorin::LocalPlayer* pelorin_new_player(QWidget* parent) {
    return new pelorin::PlayerWidget(parent);
}
