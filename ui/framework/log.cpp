#include "ui/framework/log.h"

namespace tinkvell::ui {

Q_LOGGING_CATEGORY(lcTinkvell, "tinkvell")

} // namespace tinkvell::ui
