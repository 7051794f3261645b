#include "ui/framework/resources.h"

#include <QFile>

#include "ui/framework/build_settings.h"
#include "ui/framework/log.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initTinkvellResources() { Q_INIT_RESOURCE(tinkvell); }

using namespace Qt::StringLiterals;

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
        qCWarning(lcTinkvell).noquote()
            << u"cannot read resource %1: %2"_s.arg(path, file.errorString());
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

QString noticeText()
{
    return fillMakerDetails(resourceText(QString::fromLatin1(resource::kNotice)), makerDetails());
}

} // namespace tinkvell::ui
