#pragma once

// The side panel's web view: a QWebEngineView that only shows pages. It has
// its own off-the-record profile, so nothing the pages store (cookies, cache,
// local storage) is written to disk or outlives the view, as the program
// saves nothing. Links and scripts that ask for a new window load into this
// same view; the pages' script dialogs and console messages go nowhere; their
// requests for devices and other permissions are refused. No web channel is
// installed, so nothing from a page reaches the program.

#include <QWebEngineView>

class QWebEngineProfile;
class QWebEnginePage;

namespace tinkvell::web_view {

class PanelWebView final : public QWebEngineView {
    Q_OBJECT

public:
    explicit PanelWebView(QWidget* parent);
    ~PanelWebView() override;

    PanelWebView(const PanelWebView&) = delete;
    PanelWebView& operator=(const PanelWebView&) = delete;

private:
    QWebEngineProfile* m_profile; // destroyed after the page, which uses it
    QWebEnginePage* m_page;
};

} // namespace tinkvell::web_view
