#pragma once
// The contents of the favourites tab: the grid `cxFav` (the favourites
// grouped by source, every group expanded) above the buttons `cxButton12`
// "Video İndir" and `cxButton3` "Sil". The page shows the session's
// favourites; the grid's focused row and the store's current row are kept in
// step. On the grid, Enter plays the current favourite and Delete deletes it
// as "Sil" does, after asking.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "library/Favorites.h"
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
    // `favorites` must outlive the page. Every group is expanded whenever
    // the store opens; when it does not, the page stays usable with an empty
    // grid and no current favourite.
    // An interface text (code page 1254) in the current language, by key.
    using Texts = std::function<std::string(std::string_view key)>;

    // Without `texts`, the texts' Turkish defaults.
    FavoritesPage(Favorites& favorites, Dialogs& dialogs, QWidget* parent = nullptr,
                  Texts texts = {});
    ~FavoritesPage() override;

    FavoritesStore& Store() { return favorites_.Store(); }
    FavoritesModel* Model() const { return model_; }
    QTreeView* Grid() const { return cxFav_; }

    // cxButton2Click: the result row as a new favourite, committed, then the
    // "addfav" message, read from the settings when it is shown (see
    // Favorites::Add); a video that is a favourite already is said to be so
    // ("favexists") and not added. Throws PelorinError when the store is
    // closed or the write fails. Returns the new favourite's KEY.
    std::int64_t AddFromResult(const ResultRow& row, const IniFile& settings,
                               std::string_view langCode);
    // Deletes the current favourite; nothing when none.
    void DeleteCurrent();
    // cxButton3Click and Delete on the grid: asks ("favdelete" and the
    // favourite's title), then deletes the current favourite; nothing, and
    // no question, when there is none.
    void cxButton3Click();

    void SetInterfaceText(Target target, const QString& text) override;

  signals:
    void playRequested();      // cxFavCellDblClick on a favourite
    void downloadRequested();  // cxButton12Click

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QString Text(std::string_view key) const;
    void BuildGrid();
    QWidget* BuildButtons();
    void FollowStore(const QModelIndex& index);
    void FollowGrid(const QModelIndex& current);
    void ShowGroups();

    Favorites& favorites_;
    Dialogs& dialogs_;
    Texts texts_;
    FavoritesModel* model_;
    QTreeView* cxFav_ = nullptr;
    QPushButton* cxButton12_ = nullptr;
    QPushButton* cxButton3_ = nullptr;
    bool following_ = false;
};

}  // namespace pelorin
