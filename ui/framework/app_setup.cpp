#include "ui/framework/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

#include "ui/framework/log.h"
#include "ui/framework/resources.h"

namespace tinkvell::ui {

void installFontSubstitutions()
{
    for (const detail::FontStandIn& standIn : detail::kFontStandIns) {
        QStringList substitutes;
        for (const char* family : standIn.substitutes) {
            substitutes.append(QString::fromUtf8(family));
        }
        QFont::insertSubstitutions(QString::fromUtf8(standIn.family), substitutes);
    }
}

bool installQtTranslation(QCoreApplication& app)
{
    const QString name = QStringLiteral("qtbase_zh_CN");
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto* translator = new QTranslator(&app);
    if (!translator->load(name, folder)) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("no Qt translation %1 in %2: message box buttons stay in English")
                   .arg(name, folder);
        delete translator;
        return false;
    }
    if (!QCoreApplication::installTranslator(translator)) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("the Qt translation %1 is empty and was not installed").arg(name);
        return false;
    }
    return true;
}

QIcon programIcon()
{
    ensureResources();
    return QIcon(QString::fromLatin1(resource::kProgramIcon));
}

void setUpApplication(QApplication& app)
{
    QCoreApplication::setApplicationName(QStringLiteral("tinkvell"));
    QGuiApplication::setDesktopFileName(QStringLiteral("tinkvell"));
    installFontSubstitutions();
    installQtTranslation(app);
    QApplication::setWindowIcon(programIcon());
}

} // namespace tinkvell::ui
