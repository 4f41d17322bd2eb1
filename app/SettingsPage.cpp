#include "app/SettingsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "desktop/qt/DesktopSettingsGroup.h"
#include "library/DownloadTool.h"
#include "library/ProcessSpawn.h"
#include "library/ToolVersion.h"
#include "search/LiveSearch.h"
#include "search/SearchContext.h"
#include "search/Sources.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/PageLoaderSettings.h"
#include "settings/SettingsTable.h"
#include "settings/Text.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"
#include "settings/qt/QtTransferEvents.h"

namespace pelorin {
namespace {

constexpr const char* kRed = "color: #C00000;";
constexpr const char* kGreen = "color: #2E7D32;";

// The settings page's group of the addresses.
constexpr std::string_view kAddressGroup = "setaddresses";

// The source whose own section holds the row; null for a row of no source's.
const Source* FindSourceOf(const Setting& row) {
    for (const Source& source : Sources()) {
        if (!source.aggregate && source.section == row.section && row.section != "HOSTS") {
            return &source;
        }
    }
    return nullptr;
}

QString ObjectName(const char* kind, const AddressEntry& entry) {
    return QStringLiteral("%1_%2_%3")
        .arg(QLatin1String(kind))
        .arg(QLatin1String(entry.section.data(), static_cast<qsizetype>(entry.section.size())))
        .arg(QLatin1String(entry.key.data(), static_cast<qsizetype>(entry.key.size())));
}

QString Latin(std::string_view text) {
    return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
}

template <class Widget>
Widget* Named(Widget* widget, const QString& name) {
    widget->setObjectName(name);
    return widget;
}

// A wrapped label in a scroll area is not given the height its lines need
// by the layout; it is told, for the width it has.
void ShowProblem(QLabel* label, const QString& text, int width) {
    label->setText(text);
    // The height of this text: the label's height for a width never comes
    // out below its minimum, which an earlier, longer text may have set.
    label->setMinimumHeight(0);
    label->setMinimumHeight(label->heightForWidth(std::max(width, 100)));
    label->show();
}

QLabel* Problem(QWidget* parent, const QString& name) {
    auto* label = Named(new QLabel(parent), name);
    label->setStyleSheet(QLatin1String(kRed));
    label->setWordWrap(true);
    label->hide();
    return label;
}

}  // namespace

SettingsPage::SettingsPage(Context context, QWidget* parent)
    : QWidget(parent), context_(std::move(context)) {
    setObjectName(QStringLiteral("SettingsPage"));
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(8);
    writeError_ = Problem(inner, QStringLiteral("setWriteError"));
    column->addWidget(writeError_);
    // The groups as the settings' table gives them: each source with a
    // section of its own, the addresses, then the table's other groups in
    // the order of their first rows, and the demo buttons.
    for (const Source& source : Sources()) {
        if (QWidget* group = BuildSourceGroup(source)) column->addWidget(group);
    }
    column->addWidget(BuildAddressGroup());
    std::vector<std::string_view> titles;
    for (const Setting& row : SettingsTable()) {
        if (row.group.empty() || row.group == kAddressGroup || FindSourceOf(row)) continue;
        if (std::find(titles.begin(), titles.end(), row.group) != titles.end()) continue;
        titles.push_back(row.group);
        column->addWidget(BuildTableGroup(row.group));
    }
    column->addWidget(BuildDemoGroup());
    column->addWidget(BuildDesktopGroup());
    column->addStretch(1);
    auto* scroll = scroll_ = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("SettingsScroll"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);  // the fields take the width
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(inner);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    SetTexts();
    Reload();
}

QGroupBox* SettingsPage::NewGroup(const QString& name, const Source* source,
                                  std::string_view titleKey) {
    auto* group = Named(new QGroupBox, name);
    groups_.push_back({group, source, titleKey});
    return group;
}

// A source's own settings (its entry's keys in its section), but its
// addresses, which the address group lists; none: no group.
QWidget* SettingsPage::BuildSourceGroup(const Source& source) {
    if (source.aggregate || source.section.empty() || source.section == "HOSTS") return nullptr;
    QGroupBox* group = nullptr;
    QGridLayout* grid = nullptr;
    for (const std::string_view key : source.keys) {
        const Setting* row = FindSetting(source.section, key);
        if (!row || (row->rule != SettingRule::Secret && row->rule != SettingRule::Number))
            continue;
        if (!group) {
            group = NewGroup(QStringLiteral("setGroup_%1").arg(Latin(source.name)), &source, {});
            grid = new QGridLayout(group);
            grid->setColumnStretch(1, 1);
        }
        if (row->rule == SettingRule::Secret) {
            AddKeyRows(group, grid, *row);
        } else {
            AddNumber(group, grid, *row);
        }
    }
    return group;
}

// The rows of the table's group `titleKey` that are no source's.
QWidget* SettingsPage::BuildTableGroup(std::string_view titleKey) {
    QGroupBox* group =
        NewGroup(QStringLiteral("setGroup_%1").arg(Latin(titleKey)), nullptr, titleKey);
    auto* grid = new QGridLayout(group);
    grid->setColumnStretch(1, 1);
    for (const Setting& row : SettingsTable()) {
        if (row.group != titleKey || FindSourceOf(row)) continue;
        if (row.rule == SettingRule::Number) AddNumber(group, grid, row);
        if (row.rule == SettingRule::Folder) AddFolderRows(group, grid, row);
        if (row.rule == SettingRule::Program && !row.label.empty()) {
            AddProgramRows(group, grid, row);
        }
    }
    return group;
}

void SettingsPage::AddProgramRows(QGroupBox* group, QGridLayout* grid, const Setting& row) {
    const int line = grid->rowCount();
    programRow_ = &row;
    programCaption_ = new QLabel(group);
    program_ = Named(new QLineEdit(group),
                     QStringLiteral("setProgram_%1_%2").arg(Latin(row.section), Latin(row.key)));
    toolVersion_ = Named(new QLabel(group), QStringLiteral("setToolVersion"));
    toolVersion_->setTextFormat(Qt::PlainText);  // the tool's own words are outside input
    toolVersion_->setWordWrap(true);
    grid->addWidget(programCaption_, line, 0);
    grid->addWidget(program_, line, 1);
    grid->addWidget(toolVersion_, line + 1, 1);
    connect(program_, &QLineEdit::editingFinished, this, [this] {
        Write(programRow_->section, programRow_->key,
              std::string(TrimControls(FromQString(program_->text()))));
        AskToolVersion();
    });
}

// "TOOL --version", without a shell and without waiting: the answer comes by
// the process's signal.
void SettingsPage::AskToolVersion() {
    if (!programRow_) return;
    toolAnswered_ = false;
    toolVersionText_.clear();
    // Looked up as the downloads look it up, without writing the default back.
    const std::string named = std::string(
        TrimControls(context_.settings->Lookup(programRow_->section, programRow_->key)));
    const std::string tool = FindProgram(named.empty() ? std::string(programRow_->fallback) : named,
                                         EnvironmentValue(CurrentEnvironment(), "PATH"));
    if (tool.empty()) {
        toolAnswered_ = true;
        return ShowToolVersion();
    }
    EndToolVersion();
    auto* process = toolProcess_ = new QProcess(this);
    connect(process, &QProcess::finished, this, [this, process] {
        toolVersionText_ = QString::fromUtf8(process->readAllStandardOutput()).trimmed();
        toolAnswered_ = true;
        EndToolVersion();
        ShowToolVersion();
    });
    connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError) {
        if (process->state() != QProcess::NotRunning) return;
        toolAnswered_ = true;
        EndToolVersion();
        ShowToolVersion();
    });
    process->start(QString::fromStdString(tool), {QStringLiteral("--version")});
}

// The tool is asked for its version each time the page shows.
void SettingsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    AskToolVersion();
}

// The question in progress, if any, goes without a word.
void SettingsPage::EndToolVersion() {
    QProcess* process = std::exchange(toolProcess_, nullptr);
    if (!process) return;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(1000);
    }
    process->deleteLater();
}

void SettingsPage::ShowToolVersion() {
    if (!toolVersion_ || !toolAnswered_) return;
    const std::optional<ToolVersion> version = ParseToolVersion(toolVersionText_.toStdString());
    if (!version) {
        toolVersion_->setText(Text("settoolmissing"));
        return;
    }
    QString text = Text("settoolversion") + QString::fromStdString(version->text);
    if (ToolTooOld(*version, std::chrono::system_clock::now(), std::chrono::days(365))) {
        text += QLatin1Char('\n') + Text("settoolold");
    }
    toolVersion_->setText(text);
}

void SettingsPage::AddNumber(QGroupBox* group, QGridLayout* grid, const Setting& row) {
    const int line = grid->rowCount();
    NumberRow number{
        &row, new QLabel(group),
        Named(new QSpinBox(group),
              QStringLiteral("setNumber_%1_%2").arg(Latin(row.section), Latin(row.key)))};
    number.box->setRange(static_cast<int>(row.range.low), static_cast<int>(row.range.high));
    grid->addWidget(number.caption, line, 0);
    grid->addWidget(number.box, line, 1, Qt::AlignLeft);
    connect(number.box, &QSpinBox::valueChanged, this,
            [this, &row](int value) { Write(row.section, row.key, std::to_string(value)); });
    numbers_.push_back(number);
}

void SettingsPage::AddKeyRows(QGroupBox* group, QGridLayout* grid, const Setting& row) {
    const int line = grid->rowCount();
    keyRow_ = &row;
    keyCaption_ = new QLabel(group);
    key_ = Named(new QLineEdit(group), QStringLiteral("setApiKey"));
    key_->setEchoMode(QLineEdit::Password);
    key_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    showKey_ = Named(new QCheckBox(group), QStringLiteral("setShowKey"));
    tryKey_ = Named(new QPushButton(group), QStringLiteral("setTryKey"));
    keyResult_ = Named(new QLabel(group), QStringLiteral("setKeyResult"));
    keyResult_->setWordWrap(true);
    keyResult_->setTextFormat(Qt::PlainText);  // an error text from the service is outside input
    keyResult_->hide();                        // until a key is tried
    keyHelp_ = Named(new ClickLabel(group), QStringLiteral("setKeyHelp"));
    keyHelp_->setStyleSheet(QStringLiteral("color: #0000FF; text-decoration: underline;"));
    grid->addWidget(keyCaption_, line, 0);
    grid->addWidget(key_, line, 1);
    grid->addWidget(showKey_, line, 2);
    grid->addWidget(tryKey_, line, 3);
    grid->addWidget(keyResult_, line + 1, 1, 1, 3);
    grid->addWidget(keyHelp_, line + 2, 1, 1, 3);

    connect(showKey_, &QCheckBox::toggled, this, [this](bool shown) {
        key_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(key_, &QLineEdit::editingFinished, this, [this] {
        Write(keyRow_->section, keyRow_->key, std::string(TrimControls(FromQString(key_->text()))));
    });
    connect(tryKey_, &QPushButton::clicked, this, &SettingsPage::TryKey);
    // A result is the typed key's: another key has none yet.
    connect(key_, &QLineEdit::textChanged, this, [this] {
        if (!trying_) ClearKeyResult();
    });
    connect(keyHelp_, &ClickLabel::clicked, this, [this] { context_.browse(kKeyPage); });
}

QWidget* SettingsPage::BuildAddressGroup() {
    addressGroup_ = Named(new QGroupBox, QStringLiteral("setAddressGroup"));
    auto* grid = new QGridLayout(addressGroup_);
    int line = 0;
    addresses_.reserve(AddressEntries().size());
    for (const AddressEntry& entry : AddressEntries()) {
        AddressRow row{&entry, Named(new QLabel(addressGroup_), ObjectName("setCaption", entry)),
                       Named(new QLineEdit(addressGroup_), ObjectName("setAddress", entry)),
                       Named(new QPushButton(addressGroup_), ObjectName("setDefault", entry)),
                       Problem(addressGroup_, ObjectName("setProblem", entry))};
        grid->addWidget(row.caption, line, 0);
        grid->addWidget(row.edit, line, 1);
        grid->addWidget(row.reset, line, 2);
        grid->addWidget(row.problem, line + 1, 1, 1, 2);
        line += 2;
        addresses_.push_back(row);
    }
    grid->setColumnStretch(1, 1);
    for (std::size_t i = 0; i < addresses_.size(); ++i) {
        connect(addresses_[i].edit, &QLineEdit::editingFinished, this,
                [this, i] { WriteAddress(addresses_[i]); });
        connect(addresses_[i].reset, &QPushButton::clicked, this, [this, i] {
            AddressRow& row = addresses_[i];
            row.edit->setText(Latin(row.entry->fallback));
            WriteAddress(row);
        });
    }
    return addressGroup_;
}

void SettingsPage::AddFolderRows(QGroupBox* group, QGridLayout* grid, const Setting& row) {
    const int line = grid->rowCount();
    folderRow_ = &row;
    folderCaption_ = new QLabel(group);
    folderCaption_->setWordWrap(true);
    folder_ = Named(new QLineEdit(group), QStringLiteral("setFolder"));
    folderReset_ = Named(new QPushButton(group), QStringLiteral("setFolderDefault"));
    folderProblem_ = Problem(group, QStringLiteral("setFolderProblem"));
    grid->addWidget(folderCaption_, line, 0, 1, 2);
    grid->addWidget(folder_, line + 1, 0);
    grid->addWidget(folderReset_, line + 1, 1);
    grid->addWidget(folderProblem_, line + 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 0);
    connect(folder_, &QLineEdit::editingFinished, this, &SettingsPage::WriteFolder);
    connect(folderReset_, &QPushButton::clicked, this, [this] {
        folder_->clear();
        WriteFolder();
    });
}

QWidget* SettingsPage::BuildDemoGroup() {
    demoGroup_ = Named(new QGroupBox(QStringLiteral("Demo")), QStringLiteral("setDemoGroup"));
    auto* row = new QHBoxLayout(demoGroup_);
    allDemo_ = Named(new QPushButton(demoGroup_), QStringLiteral("setAllDemo"));
    real_ = Named(new QPushButton(demoGroup_), QStringLiteral("setRealServices"));
    row->addWidget(allDemo_);
    row->addWidget(real_);
    row->addStretch(1);
    const auto apply = [this](const std::function<void()>& change) {
        writeError_->hide();
        try {
            change();
        } catch (const PelorinError& error) {
            writeError_->setText(ToQString(error.what()));
            writeError_->show();
        }
        Reload();
        context_.changed();
    };
    connect(allDemo_, &QPushButton::clicked, this, [this, apply] {
        apply([this] { PointAtDemoServer(*context_.settings, context_.demoAddress); });
    });
    connect(real_, &QPushButton::clicked, this,
            [this, apply] { apply([this] { PointAtRealServices(*context_.settings); }); });
    return demoGroup_;
}

// What an address is for, as the user knows it: its source as the tree
// names it (or the maker's server) and what the address is of; the
// settings file's section and key in its tooltip.
QString SettingsPage::AddressCaption(const AddressEntry& entry) const {
    const auto peek = [this](std::string_view key) {
        return PeekLangText(*context_.settings, context_.langCode(), key);
    };
    QString owner;
    const char* what = "setsite";
    if (entry.section == "HOSTS") {
        const Source* source = FindSource(entry.key);
        owner = source ? ToQString(NodeCaption(*source, peek)) : Text("setmaker");
    } else {
        for (const Source& source : Sources()) {
            if (source.section == entry.section) owner = ToQString(NodeCaption(source, peek));
        }
        what = entry.key == "Host" ? "sethost" : entry.key == "Embed" ? "setembed" : "setwatch";
    }
    return owner + QStringLiteral(": ") + Text(what);
}

QString SettingsPage::Text(std::string_view key) const {
    return ToQString(PeekLangText(*context_.settings, context_.langCode(), key));
}

void SettingsPage::SetTexts() {
    const auto peek = [this](std::string_view key) {
        return PeekLangText(*context_.settings, context_.langCode(), key);
    };
    for (const Group& group : groups_) {
        group.box->setTitle(group.source ? ToQString(NodeCaption(*group.source, peek))
                                         : Text(group.titleKey));
    }
    if (programCaption_) programCaption_->setText(Text(programRow_->label));
    ShowToolVersion();
    for (const NumberRow& number : numbers_) {
        number.caption->setText(Text(number.row->label));
    }
    keyCaption_->setText(Text(keyRow_->label));
    showKey_->setText(Text("setshow"));
    tryKey_->setText(Text("settry"));
    keyHelp_->setText(Text("setkeyhow"));
    keyHelp_->setToolTip(PlainToolTip(Text("setkeysteps")));
    addressGroup_->setTitle(Text("setaddresses"));
    for (AddressRow& row : addresses_) {
        row.caption->setText(AddressCaption(*row.entry));
        row.caption->setToolTip(
            QStringLiteral("[%1] %2").arg(Latin(row.entry->section), Latin(row.entry->key)));
        row.reset->setText(Text("setdefault"));
    }
    folderCaption_->setText(Text(folderRow_->label));
    folderReset_->setText(Text("setdefault"));
    allDemo_->setText(Text("setalldemo"));
    real_->setText(Text("setreal"));
    desktopGroup_->SetTexts();
    // The key's result in the new language.
    if (trying_) {
        ShowKeyResult(Text("settrying"), "");
    } else {
        ShowTryResult();
    }
}

void SettingsPage::Reload() {
    const IniFile& settings = *context_.settings;
    // Filling the fields is no change of the user's: nothing is written.
    const QSignalBlocker keyBlocked(key_), folderBlocked(folder_);
    key_->setText(ToQString(settings.Lookup(keyRow_->section, keyRow_->key)));
    if (program_) {
        const QSignalBlocker programBlocked(program_);
        program_->setText(ToQString(settings.Lookup(programRow_->section, programRow_->key)));
    }
    for (const NumberRow& number : numbers_) {
        const QSignalBlocker blocked(number.box);
        number.box->setValue(static_cast<int>(PeekNumber(settings, *number.row)));
    }
    folder_->setText(ToQString(settings.Lookup(folderRow_->section, folderRow_->key)));
    folderProblem_->hide();
    if (!trying_) ClearKeyResult();  // a result from an earlier visit is no longer news
    for (AddressRow& row : addresses_) {
        const std::string stored = settings.Lookup(row.entry->section, row.entry->key);
        row.edit->setText(ToQString(stored.empty() ? std::string(row.entry->fallback) : stored));
        row.problem->hide();
    }
    desktopGroup_->Reload();
}

QWidget* SettingsPage::BuildDesktopGroup() {
    desktopGroup_ = new DesktopSettingsGroup(
        *context_.settings, context_.langCode,
        [this](std::string_view section, std::string_view key, const std::string& value) {
            Write(section, key, value);
            return writeError_->isHidden();
        });
    return desktopGroup_;
}

// The field is scrolled into view now and once the page is laid out (it
// may just have been shown).
void SettingsPage::FocusKey() {
    key_->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(key_);
    QTimer::singleShot(0, this, [this] { scroll_->ensureWidgetVisible(key_); });
}

struct SettingsPage::KeyTry {
    explicit KeyTry(const IniFile& settings) : context(settings) {}
    BasicSearchContext context;
    YoutubeApiSettings api;
    std::unique_ptr<KeyCheckSteps> steps;
    QtTransferEvents events;
    std::unique_ptr<ApiRequests> requests;  // after the events it is moved by
};

SettingsPage::~SettingsPage() {
    // Before the labels the tool's answer would be shown in go.
    if (toolProcess_) {
        toolProcess_->disconnect(this);
        toolProcess_->kill();
        toolProcess_->waitForFinished(1000);
        delete toolProcess_;
    }
}

void SettingsPage::Close() {
    stop_ = true;
    if (keyTry_ && keyTry_->requests) keyTry_->requests->Stop();
}

void SettingsPage::Write(std::string_view section, std::string_view key, const std::string& value) {
    try {
        context_.settings->WriteIni(section, key, value);
        writeError_->hide();
    } catch (const PelorinError& error) {
        writeError_->setText(ToQString(error.what()));
        writeError_->show();
        return;
    }
    context_.changed();
}

void SettingsPage::WriteAddress(AddressRow& row) {
    const std::string value(TrimControls(FromQString(row.edit->text())));
    const std::string_view problem = AddressProblem(row.entry->kind, value);
    if (!problem.empty()) {
        ShowProblem(row.problem, Text(problem),
                    row.reset->geometry().right() - row.edit->geometry().left());
        return;
    }
    row.problem->hide();
    Write(row.entry->section, row.entry->key, value);
}

void SettingsPage::WriteFolder() {
    const QString folder = folder_->text().trimmed();
    if (!folder.isEmpty() && !(QDir::isAbsolutePath(folder) && QDir(folder).exists())) {
        ShowProblem(folderProblem_, Text("setnofolder"),
                    folderReset_->geometry().right() - folder_->geometry().left());
        return;
    }
    folderProblem_->hide();
    Write(folderRow_->section, folderRow_->key, FromQString(folder));
}

void SettingsPage::ShowKeyResult(const QString& text, const char* style) {
    keyResult_->setStyleSheet(QLatin1String(style));
    ShowProblem(keyResult_, text, tryKey_->geometry().right() - key_->geometry().left());
}

void SettingsPage::ClearKeyResult() {
    tried_.reset();
    keyResult_->clear();
    keyResult_->hide();
}

// The last try's outcome, worded in the interface's language as it is now.
void SettingsPage::ShowTryResult() {
    if (!tried_) return;
    BasicSearchContext context(*context_.settings);
    context.SetLangCode(context_.langCode());
    try {
        if (tried_->failure) throw PelorinError(*tried_->failure);
        JudgeKeyCheck(context, tried_->api, tried_->reply);
        ShowKeyResult(Text("setkeyworks"), kGreen);
    } catch (const PelorinError& error) {
        ShowKeyResult(ToQString(error.what()), kRed);
    }
}

// One search request of one result with the key as typed, on the host the
// settings name. The request goes on the window's event loop: the handler
// returns at once, and the answer is said when it comes.
void SettingsPage::TryKey() {
    if (trying_) return;
    trying_ = true;
    tried_.reset();
    // Disabling the button moves the focus on; it comes back after the try
    // unless the user has put it somewhere meanwhile.
    focusBefore_ = QApplication::focusWidget();
    tryKey_->setEnabled(false);
    focusMovedTo_ = QApplication::focusWidget();
    ShowKeyResult(Text("settrying"), "");
    try {
        YoutubeApiSettings api = YoutubeApiSettings::Read(*context_.settings);
        api.key = std::string(TrimControls(FromQString(key_->text())));
        keyTry_ = std::make_unique<KeyTry>(*context_.settings);
        keyTry_->api = api;
        keyTry_->context.SetLangCode(context_.langCode());
        keyTry_->steps = std::make_unique<KeyCheckSteps>(keyTry_->context, api);
        // The load time limit, as a search reads it, but a minute at most:
        // the page waits for the answer with its button off.
        const long seconds =
            std::min<long>(PeekNumber(*context_.settings, SettingRow("LOADER", "TimeLimit")), 60);
        keyTry_->requests =
            std::make_unique<ApiRequests>(keyTry_->events, std::chrono::seconds(seconds));
        // The end is taken from the loop's top, where the try may go.
        keyTry_->requests->Begin({keyTry_->steps.get()}, stop_, [this](std::exception_ptr error) {
            QTimer::singleShot(0, this, [this, error] { KeyTried(error); });
        });
    } catch (...) {
        KeyTried(std::current_exception());
    }
}

// The try's reply is kept, so that its outcome can be worded again in
// another language; a try that got no reply keeps why.
void SettingsPage::KeyTried(std::exception_ptr error) {
    Tried tried;
    if (keyTry_) {
        tried.api = keyTry_->api;
        if (keyTry_->steps) tried.reply = keyTry_->steps->Reply();
    }
    if (error && !tried.reply) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& failure) {
            tried.failure = failure.what();
        }
    }
    keyTry_.reset();
    if (stop_) return;
    trying_ = false;
    tryKey_->setEnabled(true);
    if (focusBefore_ && QApplication::focusWidget() == focusMovedTo_) {
        focusBefore_->setFocus(Qt::OtherFocusReason);
    }
    tried_ = std::move(tried);
    ShowTryResult();
}

}  // namespace pelorin
