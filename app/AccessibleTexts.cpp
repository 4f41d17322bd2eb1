#include "app/AccessibleTexts.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QWidget>

#include "settings/Language.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// A control by its object name: the keys of its name (none: its own text
// names it) and of its description.
struct Described {
    const char* object;
    const char* name;
    const char* description;
};
constexpr Described kControls[] = {
    {"Tree1", "a11ytree", "a11ytreedesc"},
    {"Edit1", "Searchtext", "a11ysearchdesc"},
    {"btnara", "a11ysearch", "a11ysearchbuttondesc"},
    {"btndurdur", "a11ystop", "a11ystopdesc"},
    {"Ch1", nullptr, "a11ypreviewdesc"},
    {"Ch2", nullptr, "a11yinnerdesc"},
    {"cxlist", "a11yresults", "a11yresultsdesc"},
    {"cxDBMemo1", "a11ymemo", "a11ymemodesc"},
    {"cxButton4", nullptr, "a11yaddfavdesc"},
    {"cxButton1", nullptr, "a11ydownloaddesc"},
    {"cxButton5", nullptr, "a11ylangdesc"},
    {"cxButton22", nullptr, "a11ylangdesc"},
    {"cxFav", "favorites", "a11yfavdesc"},
    {"cxButton12", nullptr, "a11ydownloaddesc"},
    {"cxButton3", nullptr, "a11ydeletedesc"},
    {"Dir1", "a11ydrive", "a11ydrivedesc"},
    {"Path1", "a11yfolder", "a11yfolderdesc"},
    {"File1", "a11yfiles", "a11yfilesdesc"},
    {"SettingsScroll", "SettingsNode", "a11ysettingsdesc"},
    {"MinimizeButton", "a11yminimize", "a11yminimize"},
    {"MaximizeButton", "a11ymaximize", "a11ymaximize"},
    {"CloseButton", "a11yclose", "a11yclose"},
    {"LocalPlayer", "a11yplayer", "a11yplayerdesc"},
    {"PlayerVolume", "a11yvolume", "a11yvolume"},
};

// The caption beside or above a control in its grid: the settings page's
// rows put it so.
QString Caption(QWidget* control) {
    QWidget* parent = control->parentWidget();
    auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr;
    const int at = grid ? grid->indexOf(control) : -1;
    if (at < 0) return {};
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(at, &row, &column, &rows, &columns);
    for (const auto& [r, c] : {std::pair{row, column - 1}, std::pair{row - 1, column}}) {
        if (r < 0 || c < 0) continue;
        QLayoutItem* item = grid->itemAtPosition(r, c);
        if (auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
            return label->text();
        }
        // A button after a field ("Varsayılan") acts on that field.
        if (c == column - 1 && item && item->widget() && qobject_cast<QAbstractButton*>(control)) {
            return Caption(item->widget());
        }
    }
    return {};
}

QString GroupTitle(QWidget* control) {
    for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
        if (auto* group = qobject_cast<QGroupBox*>(w)) return group->title();
    }
    return {};
}

}  // namespace

void NameControls(QWidget* root, const IniFile& settings, const std::string& langCode) {
    const auto text = [&](const char* key) {
        return ToQString(PeekLangText(settings, langCode, key));
    };
    for (const Described& d : kControls) {
        for (QWidget* control : root->findChildren<QWidget*>(QLatin1String(d.object))) {
            if (d.name) control->setAccessibleName(text(d.name));
            control->setAccessibleDescription(text(d.description));
        }
    }
    // The settings page: each field by its caption, in its group.
    for (QGroupBox* group : root->findChildren<QGroupBox*>()) {
        for (QWidget* control : group->findChildren<QWidget*>()) {
            if (control->focusPolicy() == Qt::NoFocus || qobject_cast<QLabel*>(control)) continue;
            const auto* button = qobject_cast<QAbstractButton*>(control);
            const QString caption = Caption(control);
            if (!caption.isEmpty() && (!button || button->text().isEmpty())) {
                control->setAccessibleName(caption);
            }
            // A button's own text is its name; its caption says what it acts on.
            const QString title = GroupTitle(control);
            control->setAccessibleDescription(
                button && !caption.isEmpty() ? title + QStringLiteral(": ") + caption : title);
        }
    }
}

}  // namespace pelorin
