#include "ui/web_view/plugin/web_view_plugin.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QUrl>

#include "ui/web_view/plugin/panel_web_view.h"

namespace tinkvell::web_view {

namespace detail {

namespace {

constexpr auto kNoSandbox = "--no-sandbox";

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

} // namespace detail

bool WebViewPlugin::canStart() const
{
    return detail::engineCanStart({
        .runningAsRoot = ::getuid() == 0 || ::geteuid() == 0,
        .disableSandboxVariableSet = qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"),
        .chromiumFlags = qEnvironmentVariable("QTWEBENGINE_CHROMIUM_FLAGS"),
        .arguments = QCoreApplication::arguments(),
    });
}

QWidget* WebViewPlugin::createView(QWidget* parent) { return new PanelWebView(parent); }

void WebViewPlugin::navigate(QWidget* view, const QUrl& address)
{
    if (auto* webView = qobject_cast<PanelWebView*>(view)) {
        webView->load(address);
    }
}

} // namespace tinkvell::web_view
