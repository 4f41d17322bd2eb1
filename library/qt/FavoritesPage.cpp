/*
 * Shows the favourites tree with its two buttons and keeps the grid's current line and the store's
 * current row in step. A move in the grid goes through FollowGrid to the store; a move in the
 * store comes back through the model's storeCurrentChanged to FollowStore. The following_ flag and
 * the model's Updating() stop the one from setting off the other. Deleting by key or button takes
 * the same path, cxButton3Click, which asks first; playing and downloading are only signalled.
 */
#include "library/qt/FavoritesPage.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "library/qt/FavoritesModel.h"
#include "search/Sources.h"
#include "search/qt/GridLook.h"
#include "settings/Language.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/Guarded.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr int kDeleteWidth = 155;

// A group row names its source as the tree does.
QString TreeCaption(const FavoritesPage::Texts& texts, const QString& name) {
    const Source* source = FindSource(FromQString(name));
    if (!source) return name;
    return ToQString(NodeCaption(*source, texts));
}

}  // namespace

FavoritesPage::FavoritesPage(Favorites& favorites, Dialogs& dialogs, QWidget* parent, Texts texts)
    : QWidget(parent),
      favorites_(favorites),
      dialogs_(dialogs),
      texts_(texts ? std::move(texts)
                   : Texts([](std::string_view key) { return LangDefault(key); })),
      model_(new FavoritesModel(favorites.Store(), this, [this](const QString& source) {
          return TreeCaption(texts_, source);
      })) {
    setObjectName(QStringLiteral("Tab3Contents"));
    BuildGrid();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(cxFav_, 1);
    layout->addWidget(BuildButtons());

    connect(model_, &FavoritesModel::storeCurrentChanged, this, &FavoritesPage::FollowStore);
    // The selection model exists only since BuildGrid called setModel; another setModel would
    // bring a new one, without this connection.
    connect(cxFav_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) { FollowGrid(current); });
    connect(model_, &FavoritesModel::groupAdded, this, [this] { ShowGroups(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { ShowGroups(); });
    connect(cxFav_, &QTreeView::doubleClicked, this, [this](const QModelIndex& index) {
        // On a group row StoreRow is -1, and the double click only opens or closes the group.
        if (model_->StoreRow(index) >= 0) emit playRequested();
    });
    cxFav_->installEventFilter(this);
}

QString FavoritesPage::Text(std::string_view key) const { return ToQString(texts_(key)); }

bool FavoritesPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched != cxFav_ || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter carries KeypadModifier and must still count; with Ctrl, Shift or Alt held
    // the key goes on to the grid.
    if (key->modifiers() & ~Qt::KeypadModifier) return false;
    switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (model_->StoreRow(cxFav_->currentIndex()) >= 0) emit playRequested();
            // Taken even on a group row, so the tree view does not act on the key itself.
            return true;
        case Qt::Key_Delete:
            Guarded(dialogs_, this, [this] { cxButton3Click(); });
            return true;
        default:
            return false;
    }
}

// The model is a child of this widget and would otherwise be deleted by QWidget's destructor,
// after texts_, which its caption callback reads, is gone. Deleting it here also takes it off the
// child list, so it is not deleted twice.
FavoritesPage::~FavoritesPage() {
    // The model listens to the store; it must go first.
    delete model_;
    model_ = nullptr;
}

void FavoritesPage::BuildGrid() {
    cxFav_ = new QTreeView(this);
    cxFav_->setObjectName(QStringLiteral("cxFav"));
    cxFav_->setModel(model_);
    ApplyGridLook(cxFav_, cxFav_->header());
    cxFav_->setItemDelegate(new GridDelegate(FavoritesModel::ImageBytesRole, cxFav_));
    // Lines with a picture ask for more height than group rows, so one row's height cannot serve
    // for all.
    cxFav_->setUniformRowHeights(false);
    cxFav_->setRootIsDecorated(true);
    cxFav_->setExpandsOnDoubleClick(true);
    cxFav_->setAllColumnsShowFocus(true);
    cxFav_->header()->setStretchLastSection(false);
    cxFav_->header()->setSectionsMovable(false);
    cxFav_->setColumnWidth(FavoritesModel::CAPTION, 331);
    cxFav_->setColumnWidth(FavoritesModel::DATE, 85);
    cxFav_->setColumnWidth(FavoritesModel::IMG, 83);
    cxFav_->setColumnHidden(FavoritesModel::SOURCE, true);  // the grouping column
    // The title takes the width the others leave: the columns fill the grid.
    cxFav_->header()->setSectionResizeMode(FavoritesModel::CAPTION, QHeaderView::Stretch);
}

QWidget* FavoritesPage::BuildButtons() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("FavButtons"));
    cxButton12_ = new QPushButton(QStringLiteral("Video İndir"), panel);
    cxButton12_->setObjectName(QStringLiteral("cxButton12"));
    cxButton3_ = new QPushButton(QStringLiteral("Sil"), panel);
    cxButton3_->setObjectName(QStringLiteral("cxButton3"));
    cxButton3_->setFixedWidth(kDeleteWidth);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(cxButton12_);
    layout->addStretch(1);
    layout->addWidget(cxButton3_);

    connect(cxButton12_, &QPushButton::clicked, this, &FavoritesPage::downloadRequested);
    connect(cxButton3_, &QPushButton::clicked, this,
            [this] { Guarded(dialogs_, this, [this] { cxButton3Click(); }); });
    return panel;
}

std::int64_t FavoritesPage::AddFromResult(const ResultRow& row, const IniFile& settings,
                                          std::string_view langCode) {
    // Add gets both messages as callbacks, and a text is looked up only when its callback is run.
    return favorites_.Add(
        row, [&] { dialogs_.Message(this, ToQString(ReadLangText(settings, langCode, "addfav"))); },
        [&] { dialogs_.Message(this, ToQString(PeekLangText(settings, langCode, "favexists"))); });
}

void FavoritesPage::DeleteCurrent() {
    if (!Store().HasCurrent()) return;
    Store().DeleteCurrent();
}

void FavoritesPage::cxButton3Click() {
    // Checked before CurrentRow is read for the question; DeleteCurrent checks again after the
    // dialog has closed.
    if (!Store().HasCurrent()) return;
    const QString question =
        Text("favdelete") + QStringLiteral("\n\n") + ToQString(Store().CurrentRow().caption);
    if (dialogs_.DeleteQuestion(this, question)) DeleteCurrent();
}

// The texts come with each language load, after which the group rows are
// worded again too.
void FavoritesPage::SetInterfaceText(Target target, const QString& text) {
    model_->SourceCaptionsChanged();
    switch (target) {
        case FavouritesDownload:
            cxButton12_->setText(text);
            break;
        case FavouritesCaption:
            model_->SetCaption(FavoritesModel::CAPTION, text);
            break;
        case FavouritesThumbnail:
            model_->SetCaption(FavoritesModel::IMG, text);
            break;
        case FavouritesDelete:
            cxButton3_->setText(text);
            break;
        case FavouritesDate:
            model_->SetCaption(FavoritesModel::DATE, text);
            break;
        case TargetCount:
            break;
    }
}

// Group rows span the whole width and are all open.
void FavoritesPage::ShowGroups() {
    // A reset makes the tree view forget spans and open groups, so both are set again for all
    // groups; one the user had closed opens too when a group is added.
    for (int group = 0; group < model_->rowCount(); ++group) {
        cxFav_->setFirstColumnSpanned(group, {}, true);
    }
    cxFav_->expandAll();
    // After a reset the view has no current line, so it is taken from the store again.
    FollowStore(model_->IndexOfStoreRow(Store().CurrentIndex()));
}

void FavoritesPage::FollowStore(const QModelIndex& index) {
    // The grid's current index can be in any column, the model's is in column 0; without this the
    // same line would look like a move.
    const QModelIndex shown = cxFav_->currentIndex().siblingAtColumn(0);
    if (shown == index) return;
    // No current favourite while a group row has the focus: leave it there.
    if (!index.isValid() && model_->StoreRow(shown) < 0) return;
    // setCurrentIndex calls FollowGrid before it returns; the flag keeps it from writing the move
    // back to the store.
    following_ = true;
    if (index.isValid()) {
        cxFav_->selectionModel()->setCurrentIndex(
            index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    } else {
        cxFav_->selectionModel()->clearCurrentIndex();
    }
    following_ = false;
}

// A focused group row is no favourite: nothing is current then.
void FavoritesPage::FollowGrid(const QModelIndex& current) {
    // While rows come and go the view shifts its current line by itself, for instance to a
    // neighbour of a removed one; that must not reach the store.
    if (following_ || model_->Updating()) return;
    Store().SetCurrent(model_->StoreRow(current));
}

}  // namespace pelorin
