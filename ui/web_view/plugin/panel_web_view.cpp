#include "ui/web_view/plugin/panel_web_view.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "ui/web_view/plugin/navigation_rule.h"

using namespace Qt::StringLiterals;

namespace tinkvell::web_view {

namespace {

// The engine's code for a load that was stopped (by a newer load, or refused); not a failure.
constexpr int kLoadAborted = -3;

} // namespace

// The view's page: refuses what leaves the site, catches new windows, and
// puts its own page in place of a failed one.
class PanelPage final : public QWebEnginePage {
public:
    PanelPage(QWebEngineProfile* profile, PanelWebView* view)
        : QWebEnginePage(profile), m_view(view)
    {
        connect(this, &QWebEnginePage::featurePermissionRequested, this,
                [this](const QUrl& origin, Feature feature) {
                    setFeaturePermission(origin, feature, PermissionDeniedByUser);
                });
        connect(this, &QWebEnginePage::loadingChanged, this, &PanelPage::loadingChanged);
        // The engine's own error page is in the language of the machine; ours is Chinese.
        settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    }

    [[nodiscard]] const QUrl& home() const noexcept { return m_home; }
    void setHome(const QUrl& home) { m_home = home; }

    // Tells that a page asked for `address`, which was not shown.
    void refuse(const QUrl& address) { emit m_view->navigationRefused(address); }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (isMainFrame && m_ownPagePending && type == NavigationTypeTyped &&
            url.scheme() == u"data") {
            m_ownPagePending = false;
            return true;
        }
        const bool allowed = isMainFrame ? pageAllowed(m_home, url) : frameAllowed(m_home, url);
        if (!allowed) {
            refuse(url);
        }
        return allowed;
    }

    QWebEnginePage* createWindow(WebWindowType) override;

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

private:
    void loadingChanged(const QWebEngineLoadingInfo& info)
    {
        if (info.status() != QWebEngineLoadingInfo::LoadFailedStatus ||
            info.errorCode() == kLoadAborted || !pageAllowed(m_home, info.url())) {
            return;
        }
        m_ownPagePending = true;
        setHtml(unreachablePageHtml(info.url()), info.url());
    }

    PanelWebView* m_view;
    QUrl m_home;
    bool m_ownPagePending = false; // the next data: load is our own page for a failed one
};

namespace {

// Stands in for a new window: never shown; when the window's page would load
// an address of the site, the panel's page loads it instead, anything else
// is refused. Lives until then or until the panel's page goes.
class NewWindowCatcher final : public QWebEnginePage {
public:
    explicit NewWindowCatcher(PanelPage* panel)
        : QWebEnginePage(panel->profile(), panel), m_panel(panel)
    {
        connect(this, &QWebEnginePage::windowCloseRequested, this, &QObject::deleteLater);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override
    {
        if (!isMainFrame || url.scheme() == u"about") {
            return false;
        }
        if (pageAllowed(m_panel->home(), url)) {
            QTimer::singleShot(0, m_panel, [panel = m_panel, url] { panel->load(url); });
        } else {
            m_panel->refuse(url);
        }
        deleteLater();
        return false;
    }

    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

private:
    QPointer<PanelPage> m_panel;
};

} // namespace

QWebEnginePage* PanelPage::createWindow(WebWindowType) { return new NewWindowCatcher(this); }

PanelWebView::PanelWebView(QWidget* parent)
    : QWebEngineView(parent), m_profile(new QWebEngineProfile),
      m_page(new PanelPage(m_profile, this))
{
    // An unnamed profile is off the record already; say so for whoever reads this.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    setPage(m_page);
}

PanelWebView::~PanelWebView()
{
    // A profile must outlive its pages.
    delete m_page;
    delete m_profile;
}

void PanelWebView::navigate(const QUrl& address)
{
    m_page->setHome(address);
    m_page->load(address);
}

QString unreachablePageHtml(const QUrl& address)
{
    const QString link = address.toString(QUrl::FullyEncoded).toHtmlEscaped();
    const QString shown = address.toDisplayString().toHtmlEscaped();
    return u"<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">"
           "<title>无法打开翻译页面</title>"
           "<style>body{font-family:sans-serif;margin:2em;color:#1e293b}"
           "a{color:#2f6fc4}</style></head><body>"
           "<h2>无法打开翻译页面</h2>"
           "<p>翻译页面现在无法访问，可能是网络未连接或该网站暂时不可用。</p>"
           "<p>请检查网络连接，然后<a id=\"retry\" href=\""_s +
           link + u"\">重试</a>。</p><p>地址："_s + shown +
           u"</p><p>本程序的其他功能不受影响。</p></body></html>"_s;
}

} // namespace tinkvell::web_view
