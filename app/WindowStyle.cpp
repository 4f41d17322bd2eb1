/*
 * Builds the two halves of the window's look: a style sheet for named widgets and a palette for
 * what the sheet leaves alone. The sheet is a single template whose colours are written as names
 * in braces, and a table gives each name a light and a dark value. WindowStyle() fills the
 * template from the table, while WindowPalette() has its dark colours written out in code. Some
 * colours therefore stand in both places and must be changed together. Both functions keep no
 * state, so a switch of look means calling both again with the new value.
 */
#include "app/WindowStyle.h"

#include <QApplication>
#include <QStyle>
#include <array>
#include <utility>

namespace pelorin {
namespace {

// The style sheet's colours by name: the light look's, then the dark one's.
struct Colour {
    // Written here without braces; the template has it as "{name}". The spelling must match
    // exactly, case included.
    const char* name;
    // Both values are pasted into the sheet as they are, so each must be a colour that Qt style
    // sheets can read.
    const char* light;
    const char* dark;
};
// One colour a line.
// clang-format off
constexpr std::array<Colour, 23> kColours = {{
    {"window", "#EEF2DC", "#22271A"},
    {"captionTop", "#849C45", "#55692A"},
    {"captionBottom", "#5B7029", "#38461A"},
    {"captionLine", "#45561F", "#161A0E"},
    {"focus", "#45561F", "#D4E59A"},
    {"tree", "#F6F8EA", "#2A3020"},
    {"line", "#B1C08C", "#59673C"},
    {"text", "#262E14", "#E6EBD4"},
    {"update", "#D0021B", "#FF7A7A"},
    {"link", "#1F4FB4", "#9CC0FF"},
    {"label", "#34421A", "#D8E1B8"},
    {"edit", "#FFFFFF", "#181C12"},
    {"editLine", "#A3B46F", "#72844A"},
    {"selection", "#6F863A", "#6F863A"},
    {"buttonTop", "#FAFBF2", "#3D4529"},
    {"buttonBottom", "#DCE4B8", "#2F3620"},
    {"hoverTop", "#FFFFFF", "#4A5432"},
    {"hoverBottom", "#E6ECCB", "#3D4529"},
    {"pressed", "#CCD7A0", "#555F3A"},
    {"statusTop", "#E6ECCB", "#30371F"},
    {"statusBottom", "#D3DCAB", "#272D19"},
    {"gridEven", "#E9EFCE", "#262C1C"},
    {"gridOdd", "#E1E9BE", "#2E3522"},
}};
// clang-format on

constexpr const char* kSheet = R"CSS(
#fMain { background: {window}; }
#AdvToolBarPager1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {captionTop}, stop:1 {captionBottom});
    border-bottom: 1px solid {captionLine};
}
#AdvToolBarPager1 #Caption { color: #FFFFFF; font-weight: bold; font-size: 10pt; }
#AdvToolBarPager1 QToolButton { border: none; background: transparent; }
#AdvToolBarPager1 QToolButton:hover { background: rgba(255, 255, 255, 40); }
#AdvToolBarPager1 QToolButton#CloseButton:hover { background: #C8442A; }
#LeftColumn QTreeWidget {
    background: {tree}; border: 1px solid {line}; border-radius: 3px; padding: 3px 2px;
    color: {text};
}
#LeftColumn QTreeWidget:focus { border: 1px solid {focus}; }
#lblUpdate { color: {update}; font-weight: bold; padding: 2px; }
#Label4 { color: {link}; font-weight: bold; text-decoration: underline; padding: 3px; }
#Label1 { color: {label}; font-weight: bold; }
QLineEdit#Edit1 {
    background: {edit}; color: {text}; border: 1px solid {editLine}; border-radius: 3px;
    padding: 3px 5px; selection-background-color: {selection};
}
QLineEdit#Edit1:focus { border: 1px solid {focus}; }
QToolButton#btnara, QToolButton#btndurdur {
    border: 1px solid transparent; border-radius: 3px; background: transparent;
}
QToolButton#btnara:focus, QToolButton#btndurdur:focus {
    border: 1px solid {focus}; background: rgba(111, 134, 58, 40);
}
QCheckBox { color: {text}; border: 1px solid transparent; border-radius: 3px; padding: 1px 3px; }
QCheckBox:focus { border: 1px solid {focus}; }
QPushButton {
    color: {text}; padding: 4px 10px; border: 1px solid {editLine}; border-radius: 3px;
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {buttonTop}, stop:1 {buttonBottom});
}
QPushButton:hover { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {hoverTop}, stop:1 {hoverBottom}); }
QPushButton:pressed { background: {pressed}; }
QPushButton:focus { border: 2px solid {focus}; padding: 3px 9px; }
#cxlist { border: 1px solid {line}; }
#cxlist:focus, #cxFav:focus, #cxDBMemo1:focus, #Path1:focus, #File1:focus {
    border: 1px solid {focus};
}
#cxlist, #cxFav {
    background: {gridEven}; color: {text}; alternate-background-color: {gridOdd};
    selection-background-color: {selection}; selection-color: #FFFFFF;
}
#cxlist QHeaderView { background: {line}; }
#cxDBMemo1 { border: 1px solid {line}; background: {gridEven}; color: {text}; }
#cxFav, #Path1, #File1 { border: 1px solid {line}; }
#Path1, #File1 { selection-background-color: {selection}; selection-color: #FFFFFF; }
#Status1 {
    background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 {statusTop}, stop:1 {statusBottom});
    border-top: 1px solid {line}; min-height: 22px; max-height: 22px;
}
#Status1 QLabel { color: {label}; padding: 0 6px; border-right: 1px solid {line}; }
#KeyBar QLabel { color: #262E14; }
)CSS";

}  // namespace

// Every call starts from the untouched template, so one look leaves nothing behind in the next.
QString WindowStyle(Look look) {
    QString sheet = QString::fromLatin1(kSheet);
    // The order of the table does not matter, because no value contains a brace that a later pass
    // could match. A name used in the template but absent from the table would stay in the sheet
    // as literal text and spoil that rule.
    for (const Colour& colour : kColours) {
        // The braces are part of the search text and keep similar names apart: in the dark look
        // "{edit}" becomes "#181C12" while "{editLine}" waits for its own entry. The sheet's rule
        // blocks are not hit, since a space or line break follows their opening brace.
        sheet.replace(QLatin1Char('{') + QLatin1String(colour.name) + QLatin1Char('}'),
                      QLatin1String(look == Look::kDark ? colour.dark : colour.light));
    }
    return sheet;
}

QPalette WindowPalette(Look look) {
    // The light look takes whatever the current application style offers, so its colours can
    // differ between platforms; the dark look is fixed below.
    if (look == Look::kLight) return QApplication::style()->standardPalette();
    // The same values as the dark "window" and "text" entries of the table, #22271A and #E6EBD4.
    // Changing them in one place only would set the dialogues apart from the main window.
    const QColor window(0x22, 0x27, 0x1A), text(0xE6, 0xEB, 0xD4);
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    // Lighter than the window, whereas the sheet gives its search box a darker ground, #181C12;
    // the two do not match.
    p.setColor(QPalette::Base, QColor(0x33, 0x3B, 0x26));
    p.setColor(QPalette::AlternateBase, QColor(0x2A, 0x30, 0x20));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, QColor(0x3D, 0x45, 0x29));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::white);
    // Equal to the table's "selection", which is the same in both looks, so selected rows look
    // alike whether the sheet or the palette paints them.
    p.setColor(QPalette::Highlight, QColor(0x6F, 0x86, 0x3A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::ToolTipBase, QColor(0x2A, 0x30, 0x20));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, QColor(0x9C, 0xC0, 0xFF));
    p.setColor(QPalette::PlaceholderText, QColor(0x9A, 0xA3, 0x8A));
    // The frames the style draws (check boxes, scroll bars) from these.
    p.setColor(QPalette::Light, QColor(0x8A, 0x99, 0x66));
    p.setColor(QPalette::Midlight, QColor(0x6A, 0x78, 0x4A));
    p.setColor(QPalette::Mid, QColor(0x55, 0x61, 0x3A));
    // Brighter than Mid and even than Light, the reverse of the usual order of these roles. Lines
    // drawn with it therefore stand out against the dark window instead of sinking into it.
    p.setColor(QPalette::Dark, QColor(0x9A, 0xA8, 0x78));
    p.setColor(QPalette::Shadow, QColor(0x0C, 0x0E, 0x08));
    // The calls above name no colour group and so set the active, inactive and disabled colours
    // alike. This loop must come after them, or disabled texts would be overwritten with the
    // normal bright colour and look enabled.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        p.setColor(QPalette::Disabled, role, QColor(0x80, 0x88, 0x70));
    }
    return p;
}

}  // namespace pelorin
