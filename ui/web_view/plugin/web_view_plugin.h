#pragma once

// The web view module's entry point, found by the program's QPluginLoader.

#include <QObject>
#include <QStringList>

#include "ui/web_view/web_view_module.h"

namespace tinkvell::web_view {

namespace detail {

// What decides whether the engine's sandbox is switched off for this process.
struct SandboxSwitches final {
    bool runningAsRoot = false;
    bool disableSandboxVariableSet = false; // QTWEBENGINE_DISABLE_SANDBOX
    QString chromiumFlags;                  // QTWEBENGINE_CHROMIUM_FLAGS
    QStringList arguments;                  // the program's own arguments
};

// True unless the engine would refuse to start: as root its sandbox cannot
// work, and it then ends the whole process unless the sandbox is switched off.
[[nodiscard]] bool engineCanStart(const SandboxSwitches& switches);

// Where the engine looks for its helper program, in its order: only the
// QTWEBENGINEPROCESS_PATH file when that is set, else Qt's directory of
// helper programs and then the program's own directory.
[[nodiscard]] QStringList helperCandidates(const QString& fromEnvironment,
                                           const QString& executablesDir,
                                           const QString& programDir);

} // namespace detail

class WebViewPlugin final : public QObject, public ui::WebViewModule {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TINKVELL_WEB_VIEW_MODULE_IID)
    Q_INTERFACES(tinkvell::ui::WebViewModule)

public:
    WebViewPlugin() = default;

    [[nodiscard]] bool canStart() const override;
    [[nodiscard]] QWidget* createView(QWidget* parent) override;
    void navigate(QWidget* view, const QUrl& address) override;
};

} // namespace tinkvell::web_view
