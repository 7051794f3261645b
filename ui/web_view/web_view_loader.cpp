#include "ui/web_view/web_view_loader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QOpenGLContext>
#include <QPluginLoader>
#include <QSurfaceFormat>

#include "ui/framework/log.h"
#include "ui/web_view/plugin/side_panel_config.h"
#include "ui/web_view/web_view_module.h"

#ifndef QT_NO_OPENGL
QT_BEGIN_NAMESPACE
// Exported by QtGui as the hook behind Qt::AA_ShareOpenGLContexts; declared
// only in its private headers.
// NOLINTBEGIN(readability-identifier-naming): Qt's names.
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
// NOLINTEND(readability-identifier-naming)
QT_END_NAMESPACE
#endif

namespace tinkvell::ui {

namespace {

// The module file chosen by setWebViewModulePath(); empty for the default.
QString& chosenModulePath()
{
    static QString path;
    return path;
}

// The web engine draws through contexts that share with Qt's global shared
// OpenGL context and cannot start without one. The program does not ask Qt
// to make that context at start (Qt::AA_ShareOpenGLContexts), as every start
// would then pay for the graphics driver; it is made here instead, once,
// just before the engine is loaded. Nothing else in the program uses OpenGL,
// so no context made earlier needs to share with it. It lives until the
// process ends. Where OpenGL is unavailable the context stays invalid; the
// module checks it before its first view and then has Qt Quick and the
// engine draw in software (web_view_plugin.cpp).
void ensureGlobalShareContext()
{
#ifndef QT_NO_OPENGL
    if (qt_gl_global_share_context() != nullptr) {
        return;
    }
    auto* context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    context->create();
    qt_gl_set_global_share_context(context);
#endif
}

} // namespace

QString webViewModuleFileName() { return QStringLiteral(TINKVELL_WEB_VIEW_MODULE_FILE); }

QString defaultWebViewModulePath()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + u'/' +
                           QStringLiteral(TINKVELL_WEB_VIEW_MODULE_RELDIR) + u'/' +
                           webViewModuleFileName());
}

QString webViewModulePath()
{
    const QString& chosen = chosenModulePath();
    return chosen.isEmpty() ? defaultWebViewModulePath() : chosen;
}

void setWebViewModulePath(const QString& path) { chosenModulePath() = path; }

WebViewModule* loadWebViewModule()
{
    const QString path = webViewModulePath();
    if (!QFileInfo(path).isFile()) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("no web view module at %1: the side panel is unavailable").arg(path);
        return nullptr;
    }
    ensureGlobalShareContext();
    // The loader may go: without unload() the library and its root object
    // stay for the rest of the run.
    QPluginLoader loader(path);
    QObject* instance = loader.instance();
    if (instance == nullptr) {
        qCWarning(lcTinkvell).noquote() << QStringLiteral("cannot load the web view module %1: %2")
                                               .arg(path, loader.errorString());
        return nullptr;
    }
    auto* module = qobject_cast<WebViewModule*>(instance);
    if (module == nullptr) {
        qCWarning(lcTinkvell).noquote()
            << QStringLiteral("%1 is a Qt plugin but not the web view module").arg(path);
    }
    return module;
}

} // namespace tinkvell::ui
