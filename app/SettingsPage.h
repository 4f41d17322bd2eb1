#pragma once
// The settings page "Ayarlar": the live sources' key and pages, the web
// addresses, the loader's limits, the downloads' folder and the two demo
// buttons. Each change is written to the settings file at once; an address
// the rules refuse is shown red with the reason and not written. The page
// reads and writes the file only: what the session keeps of it is renewed
// through `changed`.
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "search/AddressSettings.h"
#include "search/LiveSearch.h"
#include "search/YoutubeApi.h"

class QCheckBox;
class QProcess;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QSpinBox;

namespace pelorin {

class ClickLabel;
class DesktopSettingsGroup;
struct Setting;
struct Source;
class IniFile;

class SettingsPage : public QWidget {
    Q_OBJECT
  public:
    struct Context {
        const IniFile* settings;
        std::function<std::string()> langCode;
        std::function<void(const std::string&)> browse;  // the default browser
        std::function<void()> changed;                   // after every write
        std::string demoAddress;                         // "host:port"
    };
    // The page where the service gives its API keys.
    static constexpr const char* kKeyPage = "https://console.cloud.google.com/apis/credentials";

    SettingsPage(Context context, QWidget* parent = nullptr);
    ~SettingsPage() override;

    void SetTexts();  // in the interface's language
    void Reload();    // every field from the file
    void FocusKey();  // the key field, with the focus
    void Close();     // a key being tried stops at once

    void TryKey();  // "Dene"

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    struct AddressRow {
        const AddressEntry* entry;
        QLabel* caption;
        QLineEdit* edit;
        QPushButton* reset;
        QLabel* problem;
    };
    QString AddressCaption(const AddressEntry& entry) const;
    // The page's groups and rows, made from the settings' table.
    struct NumberRow {
        const Setting* row;
        QLabel* caption;
        QSpinBox* box;
    };
    struct Group {
        QGroupBox* box;
        const Source* source;       // titled as the tree names it
        std::string_view titleKey;  // else by this interface text
    };
    QGroupBox* NewGroup(const QString& name, const Source* source, std::string_view titleKey);
    QWidget* BuildSourceGroup(const Source& source);
    QWidget* BuildTableGroup(std::string_view titleKey);
    QWidget* BuildAddressGroup();
    QWidget* BuildDemoGroup();
    QWidget* BuildDesktopGroup();  // the look, the media controls, the notifications
    void AddNumber(QGroupBox* group, QGridLayout* grid, const Setting& row);
    void AddKeyRows(QGroupBox* group, QGridLayout* grid, const Setting& row);
    void AddFolderRows(QGroupBox* group, QGridLayout* grid, const Setting& row);
    // A program's field (the download tool), with the version it says it is.
    void AddProgramRows(QGroupBox* group, QGridLayout* grid, const Setting& row);
    void AskToolVersion();
    void EndToolVersion();
    void ShowToolVersion();
    QString Text(std::string_view key) const;
    // Writes, then tells the session; a failed write is said on the page.
    void Write(std::string_view section, std::string_view key, const std::string& value);
    void WriteAddress(AddressRow& row);
    void WriteFolder();
    void ShowKeyResult(const QString& text, const char* style);
    void ClearKeyResult();
    void ShowTryResult();
    void KeyTried(std::exception_ptr error);

    // The last try of a key: its settings and the service's reply, or why
    // it could not be asked.
    struct Tried {
        YoutubeApiSettings api;
        std::optional<ApiReply> reply;
        std::optional<std::string> failure;
    };
    std::optional<Tried> tried_;
    // Where the focus was before a try, and where disabling the button moved it.
    QPointer<QWidget> focusBefore_, focusMovedTo_;

    const Setting* programRow_ = nullptr;
    QLabel* programCaption_ = nullptr;
    QLineEdit* program_ = nullptr;
    QLabel* toolVersion_ = nullptr;
    QString toolVersionText_;  // what the tool said, or empty when it said nothing
    bool toolAnswered_ = false;
    QProcess* toolProcess_ = nullptr;

    Context context_;
    std::atomic<bool> stop_{false};
    bool trying_ = false;
    // The key's try, moved on by the window's event loop.
    struct KeyTry;
    std::unique_ptr<KeyTry> keyTry_;

    DesktopSettingsGroup* desktopGroup_ = nullptr;
    std::vector<Group> groups_;
    std::vector<NumberRow> numbers_;
    const Setting* keyRow_ = nullptr;
    QLabel* keyCaption_ = nullptr;
    QLineEdit* key_ = nullptr;
    QCheckBox* showKey_ = nullptr;
    QPushButton* tryKey_ = nullptr;
    QLabel* keyResult_ = nullptr;
    ClickLabel* keyHelp_ = nullptr;
    QGroupBox* addressGroup_ = nullptr;
    std::vector<AddressRow> addresses_;
    const Setting* folderRow_ = nullptr;
    QLabel* folderCaption_ = nullptr;
    QLineEdit* folder_ = nullptr;
    QPushButton* folderReset_ = nullptr;
    QLabel* folderProblem_ = nullptr;
    QGroupBox* demoGroup_ = nullptr;
    QPushButton* allDemo_ = nullptr;
    QPushButton* real_ = nullptr;
    QLabel* writeError_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

}  // namespace pelorin
