// What the main window remembers between runs ([STATE] of the settings
// file), and the settings file saved as UTF-8 that start-up mends.
#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeWidget>

#include "app/LiveChoices.h"
#include "app/StatusBar.h"
#include "app/TfMain.h"
#include "library/qt/FlvPlayerPage.h"
#include "search/qt/ResultGrid.h"
#include "settings/Error.h"
#include "settings/Language.h"
#include "settings/SavedState.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

// Whether enough of the window would be on some screen to take hold of it.
bool OnSomeScreen(const QRect& frame) {
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->availableGeometry().intersected(frame);
        if (shared.width() >= 40 && shared.height() >= 20) return true;
    }
    return false;
}

}  // namespace

void TfMain::ConvertSettingsFromUtf8() {
    const IniFile& settings = session_->Settings();
    const Utf8Conversion done = ConvertFromUtf8(settings.Path());
    if (done == Utf8Conversion::kNone) return;
    std::error_code ec;
    const std::filesystem::path full = std::filesystem::absolute(settings.Path(), ec);
    // The language is not known yet; the file's own choice is, now.
    const std::string lang = settings.Lookup("LANG", "LANGUAGE");
    const char* key = done == Utf8Conversion::kConverted ? "utf8converted" : "utf8failed";
    status_->SetText(ToQString(PeekLangText(settings, lang, key)) +
                     QString::fromStdString((ec ? settings.Path() : full).string()));
}

// Written in one replacement of the file; a failed write never keeps the
// window from closing.
void TfMain::SaveState() {
    SavedState state;
    const QRect normal = isMaximized() ? normalGeometry() : geometry();
    if (normal.isValid()) {
        state.geometry =
            SavedState::Geometry{normal.x(), normal.y(), normal.width(), normal.height()};
    }
    state.maximised = isMaximized();
    state.node = FromQString(NodeName(tree1_->currentItem()));
    state.ch1 = ch1_->isChecked();
    state.ch2 = ch2_->isChecked();
    state.flvFolder = flv_ ? flv_->Folder().toStdString() : savedFlvFolder_.toStdString();
    const QHeaderView* header = cxlist_->horizontalHeader();
    for (int i = 0; i < header->count(); ++i) state.columns.push_back(header->sectionSize(i));
    const LiveFilters filters = liveChoices_->Filters();
    state.liveSort = LiveSortName(filters.sort);
    state.liveDate = LiveDateName(filters.date);
    state.liveDuration = LiveDurationName(filters.duration);
    try {
        state.Write(session_->Settings());
    } catch (const PelorinError&) {
        // The settings cannot be written: nothing is remembered this time.
    }
}

// After the start-up steps: the source is YouTube by then, and the node
// remembered is picked as a click would, without its navigations.
void TfMain::RestoreState() {
    const SavedState state = SavedState::Read(session_->Settings());
    if (state.geometry) {
        const QRect frame(state.geometry->left, state.geometry->top, state.geometry->width,
                          state.geometry->height);
        if (OnSomeScreen(frame)) {
            move(frame.topLeft());
        }
        resize(frame.size().expandedTo(minimumSizeHint()));
    }
    if (state.maximised) setWindowState(windowState() | Qt::WindowMaximized);
    if (state.ch1) ch1_->setChecked(*state.ch1);
    if (state.ch2) ch2_->setChecked(*state.ch2);
    if (QTreeWidgetItem* node = NodeNamed(QString::fromStdString(state.node))) {
        tree1_->setCurrentItem(node);
        PickNode(node);
    }
    QHeaderView* header = cxlist_->horizontalHeader();
    // By column: a grid with more or fewer columns than were saved takes what fits.
    for (int i = 0; i < header->count() && i < static_cast<int>(state.columns.size()); ++i) {
        if (state.columns[i] > 0) header->resizeSection(i, state.columns[i]);
    }
    savedFlvFolder_ = QString::fromStdString(state.flvFolder);
    liveChoices_->Choose(state.liveSort, state.liveDate, state.liveDuration);
}

void TfMain::RestoreFlvFolder() {
    if (!savedFlvFolder_.isEmpty() && QDir(savedFlvFolder_).exists()) {
        flv_->ShowFolder(savedFlvFolder_);
    }
}

}  // namespace pelorin
