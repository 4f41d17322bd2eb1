#pragma once
// Qt's own texts (the stock buttons of the message boxes, the file
// dialogue) in the interface's language: qtbase_tr.qm from Qt's translations
// folder, installed in the application while Turkish is chosen.
#include <QTranslator>
#include <filesystem>
#include <memory>
#include <string>

namespace pelorin {

class QtTranslations {
  public:
    // `folder` holds Qt's translation files (QLibraryInfo::TranslationsPath).
    explicit QtTranslations(std::filesystem::path folder);
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // The interface's language code: "TR" installs the Turkish texts; any
    // other leaves Qt's own English. Without the file Qt stays in English.
    void Use(const std::string& langCode);

  private:
    std::filesystem::path folder_;
    std::unique_ptr<QTranslator> installed_;
};

}  // namespace pelorin
