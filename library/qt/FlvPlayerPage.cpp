#include "library/qt/FlvPlayerPage.h"

#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "library/FlvPage.h"
#include "library/qt/FolderList.h"
#include "library/qt/LocalDrives.h"
#include "settings/Codec.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"
#include "settings/qt/WebView.h"

namespace pelorin {
namespace {

constexpr int kLeftWidth = 185;
constexpr int kDriveHeight = 22;
constexpr int kFileListHeight = 201;
constexpr int kFileItemHeight = 13;

std::filesystem::path PathOf(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

}  // namespace

FlvPlayerPage::FlvPlayerPage(WebView* web4, std::filesystem::path exeDir, Dialogs& dialogs,
                             QWidget* parent)
    : QWidget(parent), web4_(web4), dialogs_(dialogs), exeDir_(std::move(exeDir)) {
    setObjectName(QStringLiteral("Tab4Contents"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(BuildLeftColumn());
    layout->addWidget(BuildRightColumn(), 1);

    // The lists show the process's current folder at first, on its drive.
    ShowDrives();
    path1_->SetDrive(dir1_->currentText());
    path1_->SetDirectory(QDir::currentPath());
    Path1Change();
    connect(dir1_, &QComboBox::currentIndexChanged, this, [this] { Dir1Change(); });
    connect(path1_, &FolderList::directoryChanged, this, [this] { Path1Change(); });
    file1_->viewport()->installEventFilter(this);
}

QWidget* FlvPlayerPage::BuildLeftColumn() {
    auto* column = new QWidget(this);
    column->setFixedWidth(kLeftWidth);
    dir1_ = new QComboBox(column);
    dir1_->setObjectName(QStringLiteral("Dir1"));
    dir1_->setFixedHeight(kDriveHeight);
    dir1_->setEditable(false);  // typing still jumps to a matching drive
    path1_ = new FolderList(column);
    memo1_ = new QPlainTextEdit(column);
    memo1_->setObjectName(QStringLiteral("Memo1"));
    memo1_->setVisible(false);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(dir1_);
    layout->addWidget(path1_, 1);
    layout->addWidget(memo1_);
    return column;
}

QWidget* FlvPlayerPage::BuildRightColumn() {
    auto* column = new QWidget(this);
    file1_ = new QListWidget(column);
    file1_->setObjectName(QStringLiteral("File1"));
    file1_->setFixedHeight(kFileListHeight);
    file1_->setSelectionMode(QAbstractItemView::SingleSelection);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(file1_);
    layout->addWidget(web4_, 1);  // taken from wherever it was
    return column;
}

void FlvPlayerPage::ShowDrives() {
    const QStringList drives = LocalDrives();
    dir1_->clear();
    dir1_->addItems(drives);
    dir1_->setCurrentIndex(static_cast<int>(drives.indexOf(DriveOf(QDir::currentPath(), drives))));
}

void FlvPlayerPage::Dir1Change() {
    if (dir1_->currentIndex() < 0) return;
    path1_->SetDrive(dir1_->currentText());
}

void FlvPlayerPage::Path1Change() {
    fileFolder_ = path1_->Directory();
    file1_->clear();
    for (const std::string& name : ListFlvFiles(PathOf(fileFolder_))) {
        auto* item = new QListWidgetItem(QString::fromStdString(name), file1_);
        item->setSizeHint(QSize(0, kFileItemHeight + 3));
    }
}

std::string FlvPlayerPage::FileName() const {
    const QListWidgetItem* item = file1_->currentItem();
    if (!item || !item->isSelected()) return {};
    return codec::Cp1254FromUtf8(QDir(fileFolder_).filePath(item->text()).toStdString());
}

void FlvPlayerPage::File1DblClick() {
    QDir::setCurrent(QString::fromStdString(exeDir_.string()));  // outcome not looked at
    const std::string page = FlvPageText(FileName());
    memo1_->setPlainText(ToQString(page));
    const std::filesystem::path file = exeDir_ / "Tarvesk.htm";
    WriteFlvPage(file, page);
    web4_->Navigate(codec::Cp1254FromUtf8(file.string()));
}

// A double-click anywhere in File1, on a file or on the empty list.
bool FlvPlayerPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == file1_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        Guarded(dialogs_, this, [this] { File1DblClick(); });
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pelorin
