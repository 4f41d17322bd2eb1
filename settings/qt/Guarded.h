#pragma once
// Runs one event handler and shows any error that escapes it in the error
// box, as the program does for every handler; the program then goes on.
// Nothing may escape into Qt's event dispatch.
#include <QString>
#include <exception>
#include <utility>

#include "settings/Error.h"
#include "settings/qt/Dialogs.h"
#include "settings/qt/QtText.h"

namespace pelorin {

// True when the handler ran to its end.
template <class Handler>
bool Guarded(Dialogs& dialogs, QWidget* parent, Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const std::exception& error) {
        // Core messages are code page 1254 text.
        dialogs.Error(parent, ToQString(error.what()));
    } catch (...) {
        dialogs.Error(parent, QStringLiteral("Unknown error"));
    }
    return false;
}

}  // namespace pelorin
