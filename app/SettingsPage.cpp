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
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <charconv>

#include "search/LiveSearch.h"
#include "search/SearchContext.h"
#include "search/Sources.h"
#include "settings/Error.h"
#include "settings/IniFile.h"
#include "settings/Language.h"
#include "settings/PageLoaderSettings.h"
#include "settings/Text.h"
#include "settings/qt/ClickLabel.h"
#include "settings/qt/QtText.h"

namespace pelorin {
namespace {

constexpr const char* kRed = "color: #C00000;";
constexpr const char* kGreen = "color: #2E7D32;";

// The stored whole number, or `fallback` when it is missing or not one from
// `low` to `high`.
int StoredNumber(const IniFile& settings, std::string_view section, std::string_view key,
                 int fallback, int low, int high) {
    const std::string text = settings.Lookup(section, key);
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low) return fallback;
    return std::min(value, high);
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
    for (QWidget* group : {BuildLiveGroup(), BuildDailymotionGroup(), BuildAddressGroup(),
                           BuildLoadingGroup(), BuildDownloadGroup(), BuildDemoGroup()}) {
        column->addWidget(group);
    }
    column->addStretch(1);
    auto* scroll = scroll_ = new QScrollArea(this);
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

QWidget* SettingsPage::BuildLiveGroup() {
    liveGroup_ = Named(new QGroupBox, QStringLiteral("setLiveGroup"));
    auto* grid = new QGridLayout(liveGroup_);
    keyCaption_ = new QLabel(liveGroup_);
    key_ = Named(new QLineEdit(liveGroup_), QStringLiteral("setApiKey"));
    key_->setEchoMode(QLineEdit::Password);
    key_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    showKey_ = Named(new QCheckBox(liveGroup_), QStringLiteral("setShowKey"));
    tryKey_ = Named(new QPushButton(liveGroup_), QStringLiteral("setTryKey"));
    keyResult_ = Named(new QLabel(liveGroup_), QStringLiteral("setKeyResult"));
    keyResult_->setWordWrap(true);
    keyResult_->setTextFormat(Qt::PlainText);  // an error text from the service is outside input
    keyResult_->hide();                        // until a key is tried
    keyHelp_ = Named(new ClickLabel(liveGroup_), QStringLiteral("setKeyHelp"));
    keyHelp_->setStyleSheet(QStringLiteral("color: #0000FF; text-decoration: underline;"));
    livePagesCaption_ = new QLabel(liveGroup_);
    livePages_ = Named(new QSpinBox(liveGroup_), QStringLiteral("setLivePages"));
    livePages_->setRange(1, 10);
    grid->addWidget(keyCaption_, 0, 0);
    grid->addWidget(key_, 0, 1);
    grid->addWidget(showKey_, 0, 2);
    grid->addWidget(tryKey_, 0, 3);
    grid->addWidget(keyResult_, 1, 1, 1, 3);
    grid->addWidget(keyHelp_, 2, 1, 1, 3);
    grid->addWidget(livePagesCaption_, 3, 0);
    grid->addWidget(livePages_, 3, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);

    connect(showKey_, &QCheckBox::toggled, this, [this](bool shown) {
        key_->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    });
    connect(key_, &QLineEdit::editingFinished, this, [this] {
        Write("YOUTUBEAPI", "Key", std::string(TrimControls(FromQString(key_->text()))));
    });
    connect(tryKey_, &QPushButton::clicked, this, &SettingsPage::TryKey);
    // A result is the typed key's: another key has none yet.
    connect(key_, &QLineEdit::textChanged, this, [this] {
        if (!trying_) ClearKeyResult();
    });
    connect(keyHelp_, &ClickLabel::clicked, this, [this] { context_.browse(kKeyPage); });
    connect(livePages_, &QSpinBox::valueChanged, this,
            [this](int pages) { Write("YOUTUBEAPI", "Pages", std::to_string(pages)); });
    return liveGroup_;
}

QWidget* SettingsPage::BuildDailymotionGroup() {
    dailymotionGroup_ =
        Named(new QGroupBox(QStringLiteral("Dailymotion")), QStringLiteral("setDailymotionGroup"));
    auto* grid = new QGridLayout(dailymotionGroup_);
    dmPagesCaption_ = new QLabel(dailymotionGroup_);
    dmPages_ = Named(new QSpinBox(dailymotionGroup_), QStringLiteral("setDailymotionPages"));
    dmPages_->setRange(1, 10);
    grid->addWidget(dmPagesCaption_, 0, 0);
    grid->addWidget(dmPages_, 0, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    connect(dmPages_, &QSpinBox::valueChanged, this,
            [this](int pages) { Write("DAILYMOTION", "Pages", std::to_string(pages)); });
    return dailymotionGroup_;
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

QWidget* SettingsPage::BuildLoadingGroup() {
    loadingGroup_ = Named(new QGroupBox, QStringLiteral("setLoadingGroup"));
    auto* grid = new QGridLayout(loadingGroup_);
    timeCaption_ = new QLabel(loadingGroup_);
    timeLimit_ = Named(new QSpinBox(loadingGroup_), QStringLiteral("setTimeLimit"));
    timeLimit_->setRange(1, static_cast<int>(kMaxTimeLimitSeconds));
    sizeCaption_ = new QLabel(loadingGroup_);
    sizeLimit_ = Named(new QSpinBox(loadingGroup_), QStringLiteral("setSizeLimit"));
    sizeLimit_->setRange(1, static_cast<int>(kMaxSizeLimitMiB));
    grid->addWidget(timeCaption_, 0, 0);
    grid->addWidget(timeLimit_, 0, 1, Qt::AlignLeft);
    grid->addWidget(sizeCaption_, 1, 0);
    grid->addWidget(sizeLimit_, 1, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    connect(timeLimit_, &QSpinBox::valueChanged, this,
            [this](int seconds) { Write("LOADER", "TimeLimit", std::to_string(seconds)); });
    connect(sizeLimit_, &QSpinBox::valueChanged, this,
            [this](int mib) { Write("LOADER", "SizeLimit", std::to_string(mib)); });
    return loadingGroup_;
}

QWidget* SettingsPage::BuildDownloadGroup() {
    downloadGroup_ = Named(new QGroupBox, QStringLiteral("setDownloadGroup"));
    auto* grid = new QGridLayout(downloadGroup_);
    folderCaption_ = new QLabel(downloadGroup_);
    folderCaption_->setWordWrap(true);
    folder_ = Named(new QLineEdit(downloadGroup_), QStringLiteral("setFolder"));
    folderReset_ = Named(new QPushButton(downloadGroup_), QStringLiteral("setFolderDefault"));
    folderProblem_ = Problem(downloadGroup_, QStringLiteral("setFolderProblem"));
    grid->addWidget(folderCaption_, 0, 0, 1, 2);
    grid->addWidget(folder_, 1, 0);
    grid->addWidget(folderReset_, 1, 1);
    grid->addWidget(folderProblem_, 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    connect(folder_, &QLineEdit::editingFinished, this, &SettingsPage::WriteFolder);
    connect(folderReset_, &QPushButton::clicked, this, [this] {
        folder_->clear();
        WriteFolder();
    });
    return downloadGroup_;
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

QString SettingsPage::Text(const char* key) const {
    return ToQString(PeekLangText(*context_.settings, context_.langCode(), key));
}

void SettingsPage::SetTexts() {
    liveGroup_->setTitle(Text("LiveNode"));
    keyCaption_->setText(Text("setkey"));
    showKey_->setText(Text("setshow"));
    tryKey_->setText(Text("settry"));
    keyHelp_->setText(Text("setkeyhow"));
    keyHelp_->setToolTip(PlainToolTip(Text("setkeysteps")));
    livePagesCaption_->setText(Text("setpages"));
    dmPagesCaption_->setText(Text("setpages"));
    addressGroup_->setTitle(Text("setaddresses"));
    for (AddressRow& row : addresses_) {
        row.caption->setText(AddressCaption(*row.entry));
        row.caption->setToolTip(
            QStringLiteral("[%1] %2").arg(Latin(row.entry->section), Latin(row.entry->key)));
        row.reset->setText(Text("setdefault"));
    }
    loadingGroup_->setTitle(Text("setloading"));
    timeCaption_->setText(Text("settimelimit"));
    sizeCaption_->setText(Text("setsizelimit"));
    downloadGroup_->setTitle(Text("setdownloads"));
    folderCaption_->setText(Text("setfolder"));
    folderReset_->setText(Text("setdefault"));
    allDemo_->setText(Text("setalldemo"));
    real_->setText(Text("setreal"));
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
    const QSignalBlocker keyBlocked(key_), livePagesBlocked(livePages_), dmPagesBlocked(dmPages_),
        timeBlocked(timeLimit_), sizeBlocked(sizeLimit_), folderBlocked(folder_);
    key_->setText(ToQString(settings.Lookup("YOUTUBEAPI", "Key")));
    livePages_->setValue(StoredNumber(settings, "YOUTUBEAPI", "Pages", 2, 1, 10));
    dmPages_->setValue(StoredNumber(settings, "DAILYMOTION", "Pages", 2, 1, 10));
    const PageLoaderLimits defaults;
    timeLimit_->setValue(StoredNumber(
        settings, "LOADER", "TimeLimit",
        static_cast<int>(
            std::chrono::duration_cast<std::chrono::seconds>(defaults.timeLimit).count()),
        1, static_cast<int>(kMaxTimeLimitSeconds)));
    sizeLimit_->setValue(StoredNumber(settings, "LOADER", "SizeLimit",
                                      static_cast<int>(defaults.sizeLimit >> 20), 1,
                                      static_cast<int>(kMaxSizeLimitMiB)));
    folder_->setText(ToQString(settings.Lookup("DOWNLOAD", "Folder")));
    folderProblem_->hide();
    if (!trying_) ClearKeyResult();  // a result from an earlier visit is no longer news
    for (AddressRow& row : addresses_) {
        const std::string stored = settings.Lookup(row.entry->section, row.entry->key);
        row.edit->setText(ToQString(stored.empty() ? std::string(row.entry->fallback) : stored));
        row.problem->hide();
    }
}

// The field is scrolled into view now and once the page is laid out (it
// may just have been shown).
void SettingsPage::FocusKey() {
    key_->setFocus(Qt::OtherFocusReason);
    scroll_->ensureWidgetVisible(key_);
    QTimer::singleShot(0, this, [this] { scroll_->ensureWidgetVisible(key_); });
}

void SettingsPage::Close() { stop_ = true; }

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
        ShowProblem(row.problem, Text(std::string(problem).c_str()),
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
    Write("DOWNLOAD", "Folder", FromQString(folder));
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
// settings name; the window is kept going while it waits.
void SettingsPage::TryKey() {
    if (trying_) return;
    trying_ = true;
    tried_.reset();
    // Disabling the button moves the focus on; it comes back after the try
    // unless the user has put it somewhere meanwhile.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    tryKey_->setEnabled(false);
    const QPointer<QWidget> movedTo = QApplication::focusWidget();
    ShowKeyResult(Text("settrying"), "");
    Tried tried;
    const QPointer<SettingsPage> alive(this);
    try {
        tried.api = YoutubeApiSettings::Read(*context_.settings);
        tried.api.key = std::string(TrimControls(FromQString(key_->text())));
        CurlApiFetcher fetcher(std::chrono::seconds(
            StoredNumber(*context_.settings, "LOADER", "TimeLimit", 30, 1, 60)));
        fetcher.SetWait(context_.pump, &stop_);
        tried.reply = FetchKeyCheck(tried.api, fetcher);
    } catch (const PelorinError& error) {
        tried.failure = error.what();
    }
    if (!alive || stop_) return;
    trying_ = false;
    tryKey_->setEnabled(true);
    if (focused && QApplication::focusWidget() == movedTo) focused->setFocus(Qt::OtherFocusReason);
    tried_ = std::move(tried);
    ShowTryResult();
}

}  // namespace pelorin
