#pragma once
// Controls on other pages (the favourites page) that take some of the texts
// the main window loads for the interface language. The window keeps the
// latest texts and hands them over whenever the language is loaded or a page
// is attached.
#include <QString>

namespace pelorin {

class TextTargets {
  public:
    enum Target {
        FavouritesDownload,   // cxButton12, a copy of cxButton1
        FavouritesCaption,    // column cxFavCAPTION, a copy of cxlistBASLIK
        FavouritesThumbnail,  // column cxFavIMG, a copy of cxlistIMG
        FavouritesDelete,     // cxButton3
        FavouritesDate,       // column cxFavDATE
        TargetCount
    };

    virtual ~TextTargets() = default;
    virtual void SetInterfaceText(Target target, const QString& text) = 0;
};

}  // namespace pelorin
