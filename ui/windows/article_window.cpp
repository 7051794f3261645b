#include "ui/windows/article_window.h"

#include <QLabel>
#include <QPlainTextEdit>

#include "ui/framework/resources.h"
#include "ui/widgets/kit_button.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

ArticleWindow::ArticleWindow(WindowManager& manager, WindowId id, const ArticleLayout& layout)
    : ManagedWindow(manager, id)
{
    const QString caption = QString::fromUtf16(layout.caption);
    setUpFrame(caption, layout.widthTwips, layout.heightTwips);
    m_Label1 = addLabel(this, "Label1", layout.title, caption, {.points = 26.25});
    m_Text1 = addTextBox(this, "Text1", layout.articleBox,
                         resourceText(QString::fromLatin1(layout.article)), layout.articleFont,
                         m_Label1->text());
    m_jcbutton1 = addKitButton(this, "jcbutton1", layout.backButton, u"返回"_s, {.points = 21.75});
    hideOnClick(m_jcbutton1);
    centreOnScreen();
}

} // namespace tinkvell::ui
