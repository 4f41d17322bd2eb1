#pragma once
// The contents of the favourites tab: the grid `cxFav` (the favourites
// grouped by source, every group expanded) above the buttons `cxButton12`
// "Video İndir" and `cxButton3` "Sil". The page owns the favourites store;
// the grid's focused row and the store's current row are kept in step.
#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "library/FavoritesStore.h"
#include "settings/qt/TextTargets.h"

class QPushButton;
class QTreeView;

namespace pelorin {

class Dialogs;
class FavoritesModel;
class IniFile;

class FavoritesPage : public QWidget, public TextTargets {
    Q_OBJECT
  public:
    explicit FavoritesPage(Dialogs& dialogs, QWidget* parent = nullptr,
                           FavoritesOptions options = {});
    ~FavoritesPage() override;

    // Opens the database file and expands every group. Throws PelorinError
    // (missing file, not a database, missing table or column); the page then
    // stays usable with an empty grid and no current favourite.
    void Open(const std::filesystem::path& file);
    FavoritesStore& Store() { return store_; }
    FavoritesModel* Model() const { return model_; }
    QTreeView* Grid() const { return cxFav_; }

    // cxButton2Click: the result row as a new favourite, committed, then the
    // "addfav" message, read from the settings when it is shown. Throws
    // PelorinError when the store is closed or the write fails.
    // Returns the new favourite's KEY.
    std::int64_t AddFromResult(const ResultRow& row, const IniFile& settings,
                               std::string_view langCode);
    // cxButton3Click: deletes the current favourite; nothing when none.
    void DeleteCurrent();

    void SetInterfaceText(Target target, const QString& text) override;

  signals:
    void playRequested();      // cxFavCellDblClick on a favourite
    void downloadRequested();  // cxButton12Click

  private:
    void BuildGrid();
    QWidget* BuildButtons();
    void FollowStore(const QModelIndex& index);
    void FollowGrid(const QModelIndex& current);
    void ShowGroups();

    Dialogs& dialogs_;
    FavoritesStore store_;
    FavoritesModel* model_;
    QTreeView* cxFav_ = nullptr;
    QPushButton* cxButton12_ = nullptr;
    QPushButton* cxButton3_ = nullptr;
    bool following_ = false;
};

}  // namespace pelorin
