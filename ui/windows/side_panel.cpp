#include "ui/windows/side_panel.h"

#include <QWidget>

#include "ui/framework/managed_window.h"
#include "ui/framework/screen_fit.h"
#include "ui/framework/twips.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/prompt_box.h"

namespace tinkvell::ui {

bool panelStateIsShown(const QString& state)
{
    bool isNumber = false;
    const double value = state.trimmed().toDouble(&isNumber);
    return isNumber && value != 0.0;
}

QString panelUnavailableText()
{
    return QStringLiteral("百度翻译侧边栏无法加载，其他功能不受影响。");
}

int leftTwips(const QWidget& window) { return pixelsToTwips(window.x()); }

void setLeftTwips(QWidget& window, int left) { window.move(twipsToPixels(left), window.y()); }

void togglePanel(WindowManager& manager, KitButton& toggle)
{
    QWidget& translation = *toggle.window();
    if (panelStateIsShown(toggle.tag())) {
        toggle.setTag(QString::fromUtf16(side_panel::kStateHidden));
        manager.hide(WindowId::Form9);
        setLeftTwips(translation, leftTwips(translation) + side_panel::kSlideTwips);
        return;
    }

    ManagedWindow* panel = manager.ensureCreated(WindowId::Form9);
    if (panel == nullptr) {
        PromptBox::warning(&translation, panelUnavailableText());
        return;
    }
    setLeftTwips(translation, leftTwips(translation) - side_panel::kSlideTwips);
    setLeftTwips(*panel, leftTwips(translation) + side_panel::kPanelOffsetTwips);
    manager.show(WindowId::Form9);
    // Fitted once shown, when the frame around the panel is known.
    fitOnScreen(*panel);
    toggle.setTag(QString::fromUtf16(side_panel::kStateShown));
}

void closePanelFromTitleBar(WindowManager& manager)
{
    manager.close(WindowId::Form9);
    ManagedWindow* translation = manager.ensureCreated(WindowId::Form2);
    if (translation == nullptr) {
        return;
    }
    setLeftTwips(*translation, side_panel::kClosedLeftTwips);
    fitOnScreen(*translation);
    auto* toggle = translation->findChild<KitButton*>(QLatin1StringView(side_panel::kToggleName));
    if (toggle != nullptr) {
        toggle->setTag(QString::fromUtf16(side_panel::kStateHidden));
    }
}

} // namespace tinkvell::ui
