/*
 * Builds the row of picture, caption and three buttons, and turns mouse input on it into moves and
 * state changes of window(), the top-level widget it sits in. A left press hands the move to the
 * window system or, where that fails, starts a drag that the move and release handlers carry on
 * through dragging_ and dragOffset_. ToggleMaximised changes the window's state but not the
 * button's picture, so ShowWindowState has to be called once the state has changed.
 */
#include "app/CaptionBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QToolButton>
#include <QWindow>

#include "app/Pictures.h"

namespace pelorin {
namespace {

constexpr int kHeight = 30;

}  // namespace

CaptionBar::CaptionBar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("AdvToolBarPager1"));
    // A subclass of QWidget does not paint a style sheet's background without this.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(kHeight);

    image_ = new QLabel(this);
    image_->setObjectName(QStringLiteral("Image1"));
    image_->setPixmap(
        pictures::Pixmap(QStringLiteral("pelorin"), QSize(20, 20), devicePixelRatioF()));
    caption_ = new QLabel(QStringLiteral("Pelorin"), this);
    caption_->setObjectName(QStringLiteral("Caption"));
    // The program's own version, compared by the update check; never shown.
    version_ = new QLabel(QStringLiteral("2.0"), this);
    version_->setObjectName(QStringLiteral("Versiyon"));
    version_->hide();

    min_ = WindowButton(QStringLiteral("MinimizeButton"), QStringLiteral("win-min"));
    max_ = WindowButton(QStringLiteral("MaximizeButton"), QStringLiteral("win-max"));
    close_ = WindowButton(QStringLiteral("CloseButton"), QStringLiteral("win-close"));
    connect(min_, &QToolButton::clicked, this, [this] { window()->showMinimized(); });
    connect(max_, &QToolButton::clicked, this, &CaptionBar::ToggleMaximised);
    connect(close_, &QToolButton::clicked, this, [this] { window()->close(); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(7, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(image_);
    layout->addWidget(caption_);
    layout->addStretch(1);
    layout->addWidget(min_);
    layout->addWidget(max_);
    layout->addWidget(close_);
}

QToolButton* CaptionBar::WindowButton(const QString& name, const QString& picture) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(pictures::Icon(picture));
    button->setIconSize(QSize(16, 16));
    button->setFixedSize(40, kHeight);
    // A click here leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(true);
    return button;
}

void CaptionBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // The window manager moves the window where it can; otherwise we do.
    QWindow* handle = window()->windowHandle();
    // The handle is null until the native window exists. Once the system has taken the move,
    // dragging_ stays false and mouseMoveEvent leaves the window alone.
    if (handle && handle->startSystemMove()) return;
    dragging_ = true;
    // Measured from the frame's corner, because move() places the frame too. A press at (500, 210)
    // on a frame at (400, 200) keeps (100, 10); the pointer at (520, 230) then puts the frame at
    // (420, 220).
    dragOffset_ = event->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void CaptionBar::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_ || window()->isMaximized()) return QWidget::mouseMoveEvent(event);
    window()->move(event->globalPosition().toPoint() - dragOffset_);
}

void CaptionBar::mouseReleaseEvent(QMouseEvent* event) {
    dragging_ = false;
    QWidget::mouseReleaseEvent(event);
}

void CaptionBar::mouseDoubleClickEvent(QMouseEvent* event) {
    // QWidget's own handler would pass the second press to mousePressEvent and begin a move, so it
    // is not called.
    if (event->button() == Qt::LeftButton) ToggleMaximised();
}

void CaptionBar::ToggleMaximised() {
    if (window()->isMaximized()) {
        window()->showNormal();
    } else {
        window()->showMaximized();
    }
}

void CaptionBar::ShowWindowState() {
    max_->setIcon(pictures::Icon(window()->isMaximized() ? QStringLiteral("win-restore")
                                                         : QStringLiteral("win-max")));
}

}  // namespace pelorin
