#include "ui/framework/app_setup.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStringList>
#include <QTranslator>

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
    auto* translator = new QTranslator(&app);
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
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
