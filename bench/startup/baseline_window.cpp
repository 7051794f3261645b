// The start-up baseline: a bare Qt window of the usage notice's size (7260 ×
// 4200 twips, 484 × 280 pixels) showing what the notice shows, built from
// plain Qt widgets and nothing else: its heading, its text in a read-only
// box with a scroll bar and its button, each where the notice has it, in the
// same Song font at the same sizes. startup_bench measures the program
// against it. With the argument --empty it shows the window without them,
// which startup_bench measures beside the two.
//
// Drawing a few hundred Chinese characters costs what no program that shows
// them can avoid: fontconfig's font matching, the CJK font file's tables and
// glyphs, and shaping. An empty window leaves all of that out, so the ratio
// would say more about the text than about the program's own start-up.

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include "ui/framework/tinkvell_build_config.h"

namespace {

// The installed Song fonts the program draws its "宋体" with, best first; as it does, without
// hinting.
QFont songFont(double points, bool bold = false)
{
    QFont font;
    font.setFamilies({QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                      QStringLiteral("Noto Sans CJK SC")});
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleHint(QFont::Serif);
    return font;
}

// The notice's text as compiled in, with the maker's details the program was built with (the
// same characters to draw); empty when missing.
QString noticeText()
{
    QFile file(QStringLiteral(":/baseline/notice.txt"));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QString text = QString::fromUtf8(file.readAll());
    const auto fill = [&text](const char* placeholder, const char* value) {
        const QString trimmed = QString::fromUtf8(value).trimmed();
        text.replace(QLatin1String(placeholder),
                     trimmed.isEmpty() ? QStringLiteral("暂无") : trimmed);
    };
    using namespace tinkvell::ui::config;
    fill("{{MAKER_NAME}}", kMakerName);
    fill("{{MAKER_QQ}}", kMakerQq);
    fill("{{QQ_GROUPS}}", kQqGroups);
    return text;
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("使用须知"));
    window.setFixedSize(484, 280);
    if (argc > 1 && qstrcmp(argv[1], "--empty") == 0) {
        window.show();
        return QApplication::exec();
    }

    auto* heading = new QLabel(QStringLiteral("本产品使用须知："), &window);
    heading->setGeometry(144, 8, 281, 33);
    heading->setFont(songFont(18, true));
    heading->setWordWrap(true);

    auto* text = new QPlainTextEdit(&window);
    text->setGeometry(16, 40, 441, 193);
    text->setFont(songFont(12));
    text->setPlainText(noticeText());
    text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    text->setReadOnly(true);

    auto* button = new QPushButton(QStringLiteral("我接受且同意并继续"), &window);
    button->setGeometry(80, 248, 313, 25);
    button->setFont(songFont(11.25));

    window.show();
    return QApplication::exec();
}
