#pragma once

// The side panel "百度翻译": a tool window beside the translation window that
// shows an online translation page in a web view. The web view comes from
// the web view module, which is loaded when the first panel is made. A
// one-shot timer started at creation holds the page's address in its tag;
// on its first tick the view starts loading that page, which then loads in
// the background. Hiding the panel keeps the page; closing it from its title
// bar destroys it (the next panel loads the page anew) and puts the
// translation window back (side_panel.h).

#include "ui/framework/managed_window.h"

class QTimer;

namespace tinkvell::ui {

class WebViewModule;

class Form9 final : public ManagedWindow {
    Q_OBJECT

public:
    // The panel with a new web view of the module; the module must be able to start.
    Form9(WindowManager& manager, WebViewModule& module);

    // The address the panel's timer holds at creation (build setting TINKVELL_TRANSLATION_PAGE).
    [[nodiscard]] static QString translationPage();

protected:
    void titleBarClose() override;

private:
    // The timer's first tick: load the page in its tag, then stop for good.
    void loadPage();

    WebViewModule& m_module;
    QWidget* m_WebBrowser1 = nullptr;
    QTimer* m_Timer1 = nullptr;
};

// Makes the panel, loading the web view module first; nullptr when the
// module cannot be loaded or its engine cannot run.
[[nodiscard]] ManagedWindow* makeForm9(WindowManager& manager);

} // namespace tinkvell::ui
