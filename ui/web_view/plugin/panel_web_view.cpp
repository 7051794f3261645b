#include "ui/web_view/plugin/panel_web_view.h"

#include <QWebEnginePage>
#include <QWebEngineProfile>

namespace tinkvell::web_view {

namespace {

// A page that keeps everything inside its view.
class PanelPage final : public QWebEnginePage {
public:
    explicit PanelPage(QWebEngineProfile* profile) : QWebEnginePage(profile)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
    }

protected:
    // A new window, tab or dialog opens in this same page.
    QWebEnginePage* createWindow(WebWindowType) override { return this; }

    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                  const QString&) override
    {
    }
};

} // namespace

PanelWebView::PanelWebView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile), m_page(new PanelPage(m_profile))
{
    setPage(m_page);
}

PanelWebView::~PanelWebView()
{
    // A profile must outlive its pages.
    delete m_page;
    delete m_profile;
}

} // namespace tinkvell::web_view
