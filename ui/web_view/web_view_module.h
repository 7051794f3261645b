#pragma once

// The interface of the web view module: the one part of the program that
// links the web engine. It is a Qt plugin that the program loads only when
// the side panel is first created (see web_view_loader.h), so that starting
// the program never pays for the engine.
//
// A view made by the module is a QWidget that only shows pages. Besides the
// calls below it offers, through Qt's meta-object system, the signals
// loadStarted(), loadFinished(bool) and titleChanged(QString) and the
// read-only property "title" (the page's title).

#include <QtPlugin>

class QUrl;
class QWidget;

namespace tinkvell::ui {

class WebViewModule {
public:
    virtual ~WebViewModule() = default;

    // False when the engine cannot run in this process (it would end the
    // program instead of starting); no view may be made then.
    [[nodiscard]] virtual bool canStart() const = 0;

    // A new, empty web view with its own off-the-record storage, owned by `parent`.
    [[nodiscard]] virtual QWidget* createView(QWidget* parent) = 0;

    // Starts loading the address in a view made by createView() and returns at once.
    virtual void navigate(QWidget* view, const QUrl& address) = 0;

protected:
    WebViewModule() = default;
    WebViewModule(const WebViewModule&) = default;
    WebViewModule& operator=(const WebViewModule&) = default;
};

} // namespace tinkvell::ui

#define TINKVELL_WEB_VIEW_MODULE_IID "org.tinkvell.WebViewModule/1"
Q_DECLARE_INTERFACE(tinkvell::ui::WebViewModule, TINKVELL_WEB_VIEW_MODULE_IID)
