#include "ui/windows/form9.h"

#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "ui/framework/log.h"
#include "ui/framework/twips.h"
#include "ui/web_view/plugin/side_panel_config.h"
#include "ui/web_view/web_view_loader.h"
#include "ui/web_view/web_view_module.h"
#include "ui/windows/side_panel.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// The timer's tag, a dynamic property named like the kit button's.
constexpr auto kTagProperty = "Tag";

} // namespace

Form9::Form9(WindowManager& manager, WebViewModule& module)
    : ManagedWindow(manager, WindowId::Form9), m_module(module)
{
    setUpFrame(u"百度翻译"_s, 8685, 7500, FrameKind::ToolWindow);

    m_WebBrowser1 = m_module.createView(this);
    m_WebBrowser1->setObjectName(u"WebBrowser1"_s);
    m_WebBrowser1->setGeometry(toPixels({0, 0, 8655, 7575}));

    m_Timer1 = new QTimer(this);
    m_Timer1->setObjectName(u"Timer1"_s);
    m_Timer1->setProperty(kTagProperty, translationPage());
    m_Timer1->setInterval(1);
    m_Timer1->setSingleShot(true);
    connect(m_Timer1, &QTimer::timeout, this, &Form9::loadPage);
    m_Timer1->start();

    moveToTwips(13695, 2745);
}

QString Form9::translationPage() { return QStringLiteral(TINKVELL_TRANSLATION_PAGE); }

void Form9::titleBarClose() { closePanelFromTitleBar(manager()); }

void Form9::loadPage()
{
    m_Timer1->stop();
    m_module.navigate(m_WebBrowser1,
                      QUrl::fromUserInput(m_Timer1->property(kTagProperty).toString()));
}

ManagedWindow* makeForm9(WindowManager& manager)
{
    WebViewModule* module = loadWebViewModule();
    if (module == nullptr) {
        return nullptr; // the loader said why
    }
    if (!module->canStart()) {
        qCWarning(lcTinkvell) << "the web engine cannot start here: the side panel is unavailable";
        return nullptr;
    }
    return new Form9(manager, *module);
}

} // namespace tinkvell::ui
