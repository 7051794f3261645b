#include "ui/web_view/plugin/web_view_plugin.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QUrl>

#include "ui/web_view/plugin/panel_web_view.h"

namespace tinkvell::web_view {

namespace detail {

namespace {

constexpr auto kNoSandbox = "--no-sandbox";

// The engine's helper program, started for every page.
constexpr auto kHelperProgram = "QtWebEngineProcess";

} // namespace

bool engineCanStart(const SandboxSwitches& switches)
{
    if (!switches.runningAsRoot || switches.disableSandboxVariableSet) {
        return true;
    }
    const QString noSandbox = QString::fromLatin1(kNoSandbox);
    return switches.chromiumFlags.split(u' ', Qt::SkipEmptyParts).contains(noSandbox) ||
           switches.arguments.contains(noSandbox);
}

QStringList helperCandidates(const QString& fromEnvironment, const QString& executablesDir,
                             const QString& programDir)
{
    const QString helper = QString::fromLatin1(kHelperProgram);
    if (!fromEnvironment.isEmpty()) {
        return {fromEnvironment};
    }
    return {executablesDir + u'/' + helper, programDir + u'/' + helper};
}

} // namespace detail

namespace {

// True when one of the places the engine looks for its helper holds a program;
// without it the engine ends the whole process on its first page.
bool helperProgramFound()
{
    const QStringList candidates =
        detail::helperCandidates(qEnvironmentVariable("QTWEBENGINEPROCESS_PATH"),
                                 QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath),
                                 QCoreApplication::applicationDirPath());
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable()) {
            return true;
        }
    }
    return false;
}

// The engine draws its pages through Qt Quick, which by default composes them
// with OpenGL. Where no OpenGL context could be made (remote desktops, virtual
// machines without 3D, QT_XCB_GL_INTEGRATION=none) that road ends in a crash
// when the first frame is shown, so Qt Quick is switched to its software
// renderer before the engine starts; the engine then renders without the GPU.
// Decided once, before the first view: the choice holds for the whole run.
void chooseRenderer()
{
    static const bool chosen = [] {
        const QOpenGLContext* shared = QOpenGLContext::globalShareContext();
        if (shared == nullptr || !shared->isValid()) {
            QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        }
        return true;
    }();
    Q_UNUSED(chosen);
}

} // namespace

bool WebViewPlugin::canStart() const
{
    return helperProgramFound() &&
           detail::engineCanStart({
               .runningAsRoot = ::getuid() == 0 || ::geteuid() == 0,
               .disableSandboxVariableSet =
                   qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
               .chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"),
               .arguments = QCoreApplication::arguments(),
           });
}

QWidget* WebViewPlugin::createView(QWidget* parent)
{
    chooseRenderer();
    return new PanelWebView(parent);
}

void WebViewPlugin::navigate(QWidget* view, const QUrl& address)
{
    if (auto* webView = qobject_cast<PanelWebView*>(view)) {
        webView->navigate(address);
    }
}

} // namespace tinkvell::web_view
