#include "ui/framework/resources.h"

#include <QFile>

#include "ui/framework/build_settings.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTinkvellResources() { Q_INIT_RESOURCE(tinkvell); }

namespace tinkvell::ui {

void ensureResources()
{
    static const bool initialised = (initTinkvellResources(), true);
    Q_UNUSED(initialised);
}

QString resourceText(const QString& path)
{
    ensureResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString noticeText()
{
    return fillMakerDetails(resourceText(QString::fromLatin1(resource::kNotice)), makerDetails());
}

} // namespace tinkvell::ui
