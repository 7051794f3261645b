#pragma once

// The program's logging category, "tinkvell". The program logs a warning with
// its reason when something it needs fails (a resource, a picture, the Qt
// translation, the web view module); in normal use it logs nothing. Silence it
// with QT_LOGGING_RULES="tinkvell.warning=false".

#include <QLoggingCategory>

namespace tinkvell::ui {

Q_DECLARE_LOGGING_CATEGORY(lcTinkvell)

} // namespace tinkvell::ui
