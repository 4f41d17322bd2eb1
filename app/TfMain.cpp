#include "app/TfMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "app/CaptionBar.h"
#include "app/WindowStyle.h"
#include "search/qt/ResultGrid.h"
#include "search/qt/ResultModel.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {

TfMain::TfMain(QWebEngineProfile* profile, std::filesystem::path executable,
               const PagesHook& attachPages, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      profile_(profile),
      exeDir_(executable.parent_path()),
      settings_(IniPathForExecutable(executable)) {
    setObjectName(QStringLiteral("fMain"));
    setWindowTitle(QStringLiteral("Pelorin"));
    setStyleSheet(WindowStyle());
    BuildWindow();
    ConnectHandlers();
    resize(762, 600);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().topLeft());
    }
    if (attachPages) attachPages(*this);

    FormCreate();
    edit1_->setFocus();
    // The update check waits for a page; it runs once the window is up, so
    // the window never waits for it.
    QTimer::singleShot(0, this, [this] { Guarded(this, [this] { Update(); }); });
}

TfMain::~TfMain() {
    // The run and the listeners go before the table they watch.
    run_.reset();
    delete cxlist_;
    delete model_;
}

void TfMain::ConnectHandlers() {
    const auto on = [this](auto* sender, auto signal, void (TfMain::*handler)()) {
        connect(sender, signal, this,
                [this, handler] { Guarded(this, [&] { (this->*handler)(); }); });
    };
    on(tree1_, &QTreeWidget::itemClicked, &TfMain::Tree1Click);
    on(btnara_, &QToolButton::clicked, &TfMain::btnaraClick);
    on(btndurdur_, &QToolButton::clicked, &TfMain::btndurdurClick);
    on(cxButton22_, &QPushButton::clicked, &TfMain::cxButton22Click);
    on(cxButton5_, &QPushButton::clicked, &TfMain::cxButton5Click);
    on(lblUpdate_, &ClickLabel::clicked, &TfMain::lblUpdateClick);
    connect(cxlist_, &ResultGrid::focusedRowChanged, this, &TfMain::ShowDescription);
}

std::string TfMain::ExeFile(const std::string& name) const {
    return codec::Cp1254FromUtf8((exeDir_ / "").string()) + name;
}

void TfMain::ShowPage(QWidget* tab) { page1_->setCurrentWidget(tab); }

void TfMain::SetTab3Contents(QWidget* contents, TextTargets* texts) {
    QWidget* tab = Tab(3);
    delete tab3Contents_;
    tab3Contents_ = contents;
    contents->setParent(tab);
    tab->layout()->addWidget(contents);
    favouriteTexts_ = texts;
    ApplyFavouriteTexts();
}

void TfMain::SetTab4Contents(QWidget* contents) {
    auto* layout = static_cast<QHBoxLayout*>(Tab(4)->layout());
    delete tab4Contents_;
    tab4Contents_ = contents;
    contents->setParent(Tab(4));
    layout->insertWidget(0, contents);
}

// Closing during a run or a wait: the waits see the flags and return, and
// the window object itself lives on until the event loop has unwound them.
void TfMain::closeEvent(QCloseEvent* event) {
    stopRequested_ = true;
    closing_ = true;
    QWidget::closeEvent(event);
    emit closed();
}

void TfMain::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) caption_->ShowWindowState();
}

// Edit1KeyDown: Enter starts a run, Escape stops it; the key still reaches
// the search box.
bool TfMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edit1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guarded(this, [this] { btnaraClick(); });
        } else if (key == Qt::Key_Escape) {
            btndurdurClick();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A frameless window draws its own thin border.
void TfMain::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x4E, 0x61, 0x26));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

}  // namespace pelorin
