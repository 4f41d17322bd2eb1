/*
 * Keeps at most one Qt translator, loaded from the given folder, in step with the chosen language.
 */
#include "app/QtTranslations.h"

#include <QCoreApplication>

#include "settings/text/Text.h"

namespace pelorin {

QtTranslations::QtTranslations(std::filesystem::path folder) : folder_(std::move(folder)) {}

QtTranslations::~QtTranslations() { Use(""); }

void QtTranslations::Use(const std::string& langCode) {
    const bool turkish = EqualsNoCase(langCode, "TR");
    // The installed pointer is the whole state: a repeated "TR" returns here, while a failed load
    // leaves it null, so the next "TR" tries again.
    if (turkish == (installed_ != nullptr)) return;
    if (installed_) {
        QCoreApplication::removeTranslator(installed_.get());
        installed_.reset();
        return;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_tr"), QString::fromStdString(folder_.string())))
        return;
    QCoreApplication::installTranslator(translator.get());
    installed_ = std::move(translator);
}

}  // namespace pelorin
