#pragma once

// The side panel's web view: a QWebEngineView that only shows pages. It has
// its own off-the-record profile, so nothing the pages store (cookies, cache,
// local storage) is written to disk or outlives the view, as the program
// saves nothing. The pages' script dialogs and console messages go nowhere;
// their requests for devices and other permissions are refused. No web
// channel is installed, so nothing from a page reaches the program.
//
// The view keeps to the translation page's own site (navigation_rule.h), the
// site of the last address given to navigate(). A link, script, redirect or
// new window that leads elsewhere is refused: nothing is opened, neither here
// nor in another program, and navigationRefused() tells which address it was.
// A new window on the site loads into this same view.
//
// When a page of the site cannot be loaded the view shows a short Chinese
// page saying so, with a link that tries again.

#include <QUrl>
#include <QWebEngineView>

class QWebEngineProfile;

namespace tinkvell::web_view {

class PanelPage;

class PanelWebView final : public QWebEngineView {
    Q_OBJECT

public:
    explicit PanelWebView(QWidget* parent);
    ~PanelWebView() override;

    PanelWebView(const PanelWebView&) = delete;
    PanelWebView& operator=(const PanelWebView&) = delete;

    // Makes `address` the translation page, whose site the view keeps to, and loads it.
    void navigate(const QUrl& address);

signals:
    // A page asked to show an address off the site; it was not shown.
    void navigationRefused(const QUrl& address);

private:
    QWebEngineProfile* m_profile; // destroyed after the page, which uses it
    PanelPage* m_page;
};

// The page the view shows when `address` cannot be loaded; its retry link leads to `address`.
[[nodiscard]] QString unreachablePageHtml(const QUrl& address);

} // namespace tinkvell::web_view
