// Every window's frame and control table: caption, inside size, border and
// place of each window, and for each control its kind, place and size in
// twips, text, font and accessible name, as the windows' tables give them.
// The side panel, which needs the web engine, is checked by its own test.

#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include "tests/ui/support/window_checks.h"
#include "tests/ui/support/window_test.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/twips.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::TableFont;
using tinkvell::test::verifiedControl;
using tinkvell::test::verifyCentredOnScreen;
using tinkvell::test::verifyFixedFrame;

namespace {

// One row of a window's control table.
struct ControlRow final {
    // The window whose table the row belongs to; it is shown through the manager before the
    // control is looked up.
    WindowId window = WindowId::Form1;
    // The control's object name, used by verifiedControl to find it in the shown window.
    QString control;
    // Checked with QObject::inherits, which matches class names as the meta-object spells them, so
    // classes in a namespace need their full qualified name.
    const char* kind = "QWidget"; // the class the control is or derives from
    // Place and size in twips; the test converts them with toPixels before comparing them with the
    // widget.
    TwipsRect place;
    std::optional<QString> text; // nullopt: not checked here (a build setting or an article)
    TableFont font;              // points 0: no font to check
    QString accessibleName;      // empty: not checked
};

// One window's frame: caption, inside size in pixels and, unless centred, its outer top-left.
struct FrameRow final {
    WindowId window = WindowId::Form1;
    QString caption;
    // Size of the window's inside in pixels, checked together with the caption by
    // verifyFixedFrame.
    QSize inside;
    // When set, it is compared with the top-left of frameGeometry, the outer frame with its
    // decorations, not the inside.
    std::optional<QPoint> place; // nullopt: centred on the screen
};

// Class names handed to QObject::inherits; the namespaced ones must match the meta-object name
// exactly, or every row of that kind fails.
const char* const kLabel = "QLabel";
const char* const kTextBox = "tinkvell::ui::TextBox";
const char* const kLineBox = "QLineEdit";
const char* const kKit = "tinkvell::ui::KitButton";
const char* const kOption = "QRadioButton";
const char* const kPlain = "QPushButton";
const char* const kPicture = "tinkvell::ui::PictureBox";
const char* const kChoice = "QComboBox";
const char* const kNumber = "QSpinBox";
const char* const kCheck = "QCheckBox";

// Font family names as the tables write them; song() fills in the first, and rows needing the
// second write it out.
const QString kSong = u"宋体"_s;
const QString kKai = u"楷体"_s;

// The font of a row: "宋体" unless named, 9 pt by default.
TableFont song(double points = 9, bool bold = false) { return {kSong, points, bold}; }

// The text a control shows: a label's or button's caption, a box's content.
std::optional<QString> shownText(const QWidget* widget)
{
    // The four cases are separate class families, so their order makes no difference. A combo box,
    // spin box, picture or any other kind reaches the end and gets nullopt.
    if (const auto* label = qobject_cast<const QLabel*>(widget)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
        return button->text();
    }
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        return box->toPlainText();
    }
    if (const auto* line = qobject_cast<const QLineEdit*>(widget)) {
        return line->text();
    }
    return std::nullopt;
}

} // namespace

// Registering both row structs lets QTest::addColumn take them as column types and QFETCH copy
// them back out.
Q_DECLARE_METATYPE(ControlRow)
Q_DECLARE_METATYPE(FrameRow)

class LayoutTest final : public tinkvell::test::WindowTest {
    Q_OBJECT

private slots:
    void windowsHaveTheirFrame_data();
    void windowsHaveTheirFrame();
    void controlsFollowTheirTable_data();
    void controlsFollowTheirTable();
};

void LayoutTest::windowsHaveTheirFrame_data()
{
    QTest::addColumn<FrameRow>("row");
    // Each row's tag is the window's name, so a failure report names the window.
    const auto row = [](FrameRow frame) {
        QTest::addRow("%s", qPrintable(windowName(frame.window))) << frame;
    };
    // A place of nullopt means the window must be centred on the screen instead of sitting at a
    // fixed point.
    row({WindowId::Form1, u"使用须知"_s, QSize(484, 280), std::nullopt});
    // Left 5190, top 4740 twips, wherever the screen's centre is.
    row({WindowId::Form2, u"翻译区"_s, QSize(558, 362), QPoint(346, 316)});
    // Every window but Form2 is checked for centring rather than a fixed point.
    row({WindowId::Form3, u"摩尔斯电码表"_s, QSize(638, 421), std::nullopt});
    row({WindowId::Form4, u"加密方法表"_s, QSize(668, 390), std::nullopt});
    row({WindowId::Form5, u"作者"_s, QSize(403, 257), std::nullopt});
    row({WindowId::Form6, u"Tinkvell"_s, QSize(583, 225), std::nullopt});
    row({WindowId::Form7, u"明文加密"_s, QSize(556, 315), std::nullopt});
    row({WindowId::Form8, u"解密区"_s, QSize(548, 317), std::nullopt});
    row({WindowId::ListeningPractice, u"听音练习"_s, QSize(640, 480), std::nullopt});
    row({WindowId::SendingPractice, u"发报练习"_s, QSize(640, 560), std::nullopt});
    row({WindowId::Decoding, u"听码识别"_s, QSize(924, 329), std::nullopt});
    row({WindowId::LearningRecord, u"学习记录"_s, QSize(440, 560), std::nullopt});
    row({WindowId::Contest, u"模拟比赛"_s, QSize(640, 532), std::nullopt});
}

// Form2's expected point (346, 316) equals its 5190 and 4740 twips divided by 15, the number of
// twips in a pixel at 96 dots per inch.
void LayoutTest::windowsHaveTheirFrame()
{
    QFETCH(FrameRow, row);
    ManagedWindow* window = m_manager->show(row.window);
    QVERIFY(window != nullptr);
    // Geometry is read only after the window is exposed, and the same window is used for the frame
    // check and the place check.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    TINKVELL_CHECK(verifyFixedFrame(window, row.caption, row.inside));
    if (row.place) {
        QCOMPARE(window->frameGeometry().topLeft(), *row.place);
    } else {
        TINKVELL_CHECK(verifyCentredOnScreen(window));
    }
}

void LayoutTest::controlsFollowTheirTable_data()
{
    QTest::addColumn<ControlRow>("row");
    // Control names such as Label1 and jcbutton1 appear in several windows, so the tag joins
    // window and control name to keep each row's tag distinct.
    const auto row = [](ControlRow control) {
        QTest::addRow("%s %s", qPrintable(windowName(control.window)), qPrintable(control.control))
            << control;
    };
    // Short names for the windows keep each table row on one line.
    const WindowId f1 = WindowId::Form1;
    const WindowId f2 = WindowId::Form2;
    const WindowId f3 = WindowId::Form3;
    const WindowId f4 = WindowId::Form4;
    const WindowId f5 = WindowId::Form5;
    const WindowId f6 = WindowId::Form6;
    const WindowId f7 = WindowId::Form7;
    const WindowId f8 = WindowId::Form8;
    const WindowId f10 = WindowId::ListeningPractice;
    const WindowId f11 = WindowId::SendingPractice;
    const WindowId f12 = WindowId::Decoding;
    const WindowId f13 = WindowId::LearningRecord;
    const WindowId f14 = WindowId::Contest;
    // An empty string means the control must show no text; notHere, a nullopt, means its text is
    // not checked.
    const QString empty = u""_s;
    const auto notHere = std::nullopt;

    // clang-format off
    row({f1, u"Label1"_s,    kLabel,   {2160, 120, 4215, 495},  u"本产品使用须知："_s,   song(18, true), u"本产品使用须知："_s});
    // The box's text comes from an article, so only its kind, place, font and accessible name are
    // checked; its accessible name is the label above it.
    row({f1, u"Text1"_s,     kTextBox, {240, 600, 6615, 2895},  notHere,                song(12),       u"本产品使用须知："_s});
    row({f1, u"jcbutton1"_s, kKit,     {1200, 3720, 4695, 375}, u"我接受且同意并继续"_s, song(11.25),    u"我接受且同意并继续"_s});

    row({f2, u"Label1"_s,     kLabel,   {240, 120, 1935, 375},   u"摩尔斯电码："_s, song(15),    u"摩尔斯电码："_s});
    row({f2, u"T1"_s,         kTextBox, {240, 480, 7455, 1695},  empty,            song(14.25), u"摩尔斯电码："_s});
    // A 375-twip-wide button with a four-character caption, the same case captionFitsItsButton
    // checks for wrapping.
    row({f2, u"jcbutton3"_s,  kKit,     {7800, 480, 375, 1695},  u"复制电码"_s,     song(12),    u"复制电码"_s});
    row({f2, u"Label2"_s,     kLabel,   {240, 2160, 1815, 375},  u"明文："_s,       song(15),    u"明文："_s});
    row({f2, u"T2"_s,         kTextBox, {240, 2520, 7455, 1215}, empty,            song(14.25), u"明文："_s});
    row({f2, u"jcbutton4"_s,  kKit,     {7800, 2520, 375, 1215}, u"复制明文"_s,     song(10.5),  u"复制明文"_s});
    row({f2, u"jcbutton1"_s,  kKit,     {240, 3960, 1815, 495},  u"电码转明文"_s,   song(15),    u"电码转明文"_s});
    row({f2, u"jcbutton2"_s,  kKit,     {2160, 3960, 1815, 495}, u"明文转电码"_s,   song(15),    u"明文转电码"_s});
    row({f2, u"Label4"_s,     kLabel,   {4080, 4080, 615, 495},  u"点："_s,         song(14.25), u"点："_s});
    row({f2, u"T3"_s,         kLineBox, {4560, 4080, 375, 375},  u"\u00B7"_s,       song(14.25), u"点："_s});
    row({f2, u"Label5"_s,     kLabel,   {5040, 4080, 615, 495},  u"划："_s,         song(14.25), u"划："_s});
    row({f2, u"T4"_s,         kLineBox, {5520, 4080, 375, 375},  u"\u2014"_s,       song(12),    u"划："_s});
    row({f2, u"Label3"_s,     kLabel,   {6000, 4080, 1335, 495}, u"间隔符："_s,     song(14.25), u"间隔符："_s});
    row({f2, u"T5"_s,         kLineBox, {7080, 4080, 375, 375},  u"/"_s,            song(14.25), u"间隔符："_s});
    // The widest caption in the tables sits in a 295-twip-high button at 9 pt, the one-line case
    // also checked in the kit button test.
    row({f2, u"jcbutton10"_s, kKit,     {4800, 4560, 3255, 295}, u"中英文翻译不会？去百度翻译吧--》"_s, song(9), u"中英文翻译不会？去百度翻译吧--》"_s});
    row({f2, u"jcbutton5"_s,  kKit,     {240, 4800, 1335, 375},  u"返回"_s,         song(12),    u"返回"_s});
    row({f2, u"jcbutton6"_s,  kKit,     {1680, 4800, 1455, 375}, u"解密界面"_s,     song(12),    u"解密界面"_s});
    row({f2, u"jcbutton7"_s,  kKit,     {3240, 4800, 1455, 375}, u"加密界面"_s,     song(12),    u"加密界面"_s});
    row({f2, u"jcbutton8"_s,  kKit,     {4800, 4920, 1575, 375}, u"摩尔斯电码表"_s, song(10.5),  u"摩尔斯电码表"_s});
    row({f2, u"jcbutton9"_s,  kKit,     {6480, 4920, 1575, 375}, u"加密方法表"_s,   song(10.5),  u"加密方法表"_s});

    row({f3, u"Label1"_s,    kLabel,   {3000, 120, 3855, 615},  u"摩尔斯电码表"_s, song(26.25), u"摩尔斯电码表"_s});
    row({f3, u"Text1"_s,     kTextBox, {360, 840, 8895, 4695},  notHere,          song(12),    u"摩尔斯电码表"_s});
    row({f3, u"jcbutton1"_s, kKit,     {3000, 5640, 3735, 495}, u"返回"_s,         song(21.75), u"返回"_s});

    row({f4, u"Label1"_s,    kLabel,   {3600, 120, 2895, 615},  u"加密方法表"_s, song(26.25), u"加密方法表"_s});
    row({f4, u"Text1"_s,     kTextBox, {360, 720, 9375, 4335},  notHere,        song(9),     u"加密方法表"_s});
    row({f4, u"jcbutton1"_s, kKit,     {3000, 5160, 3735, 495}, u"返回"_s,       song(21.75), u"返回"_s});

    // Label2, Label4 and Label6 show the maker's details, a build setting.
    row({f5, u"Label1"_s,   kLabel, {360, 240, 1335, 375},   u"制作者："_s, song(14.25, true), u"制作者："_s});
    // An empty QString accessible name is skipped by the check, and notHere skips the text, so
    // these labels are checked only for kind, place and font.
    row({f5, u"Label2"_s,   kLabel, {360, 720, 4815, 735},   notHere,      song(15),          QString()});
    row({f5, u"Label3"_s,   kLabel, {360, 1320, 1215, 375},  u"QQ："_s,     song(14.25, true), u"QQ："_s});
    row({f5, u"Label4"_s,   kLabel, {480, 1800, 4575, 495},  notHere,      song(14.25),       QString()});
    // Brace-built font for the second family; the other rows use song().
    row({f5, u"Label6"_s,   kLabel, {360, 2280, 4215, 495},  notHere,      {kKai, 14.25},     QString()});
    row({f5, u"Label5"_s,   kLabel, {480, 2760, 4935, 375},  u"如果有问题，请用加QQ群或加我，我们会尽最大努力帮助你！"_s, song(), u"如果有问题，请用加QQ群或加我，我们会尽最大努力帮助你！"_s});
    row({f5, u"Command1"_s, kPlain, {1800, 3240, 2055, 375}, u"关闭"_s,     song(14.25),       u"关闭"_s});

    // A default TableFont has 0 points, so no font is checked; with no text and no name, only kind
    // and place are.
    row({f6, u"Image1"_s,    kPicture, {0, 0, 8775, 3375},      notHere,         {},          QString()});
    row({f6, u"jcbutton2"_s, kKit,     {360, 2640, 1335, 375},  u"翻译界面"_s,   song(11.25), u"翻译界面"_s});
    row({f6, u"jcbutton1"_s, kKit,     {1920, 2640, 1335, 375}, u"加密界面"_s,   song(11.25), u"加密界面"_s});
    row({f6, u"jcbutton3"_s, kKit,     {3480, 2640, 1335, 375}, u"解密界面"_s,   song(11.25), u"解密界面"_s});
    row({f6, u"jcbutton4"_s, kKit,     {5040, 2640, 1575, 375}, u"摩斯电码表"_s, song(11.25), u"摩斯电码表"_s});
    row({f6, u"jcbutton5"_s, kKit,     {6840, 2640, 1575, 375}, u"加密方法表"_s, song(11.25), u"加密方法表"_s});
    row({f6, u"Command6"_s,  kPlain,   {8160, 3120, 615, 255},  u"作者"_s,       song(9),     u"作者"_s});
    // These five buttons step by 1095 twips, a 975-twip width plus a 120-twip gap: 0, 1095, 2190,
    // 3285, 4380.
    row({f6, u"Command7"_s,  kPlain,   {0, 3120, 975, 255},     u"听音练习"_s,   song(9),     u"听音练习"_s});
    row({f6, u"Command8"_s,  kPlain,   {1095, 3120, 975, 255},  u"发报练习"_s,   song(9),     u"发报练习"_s});
    row({f6, u"Command9"_s,  kPlain,   {2190, 3120, 975, 255},  u"听码识别"_s,   song(9),     u"听码识别"_s});
    row({f6, u"Command10"_s, kPlain,   {3285, 3120, 975, 255},  u"学习记录"_s,   song(9),     u"学习记录"_s});
    row({f6, u"Command11"_s, kPlain,   {4380, 3120, 975, 255},  u"模拟比赛"_s,   song(9),     u"模拟比赛"_s});

    row({f7, u"Label1"_s,    kLabel,   {2880, 120, 2295, 495},  u"明文加密"_s,         song(24),    u"明文加密"_s});
    row({f7, u"Label5"_s,    kLabel,   {360, 600, 1935, 375},   u"明文："_s,           song(15),    u"明文："_s});
    row({f7, u"T1"_s,        kTextBox, {360, 960, 7335, 975},   empty,                song(14.25), u"明文："_s});
    // Narrow copy buttons beside each text box use 9 pt, a smaller size than the 12 and 10.5 pt
    // copy buttons in Form2.
    row({f7, u"jcbutton6"_s, kKit,     {7800, 960, 375, 975},   u"复制明文"_s,         song(9),     u"复制明文"_s});
    row({f7, u"Label4"_s,    kLabel,   {360, 2040, 1935, 375},  u"暗文："_s,           song(15),    u"暗文："_s});
    row({f7, u"T2"_s,        kTextBox, {360, 2400, 7335, 975},  empty,                song(14.25), u"暗文："_s});
    row({f7, u"jcbutton7"_s, kKit,     {7800, 2400, 375, 975},  u"复制暗文"_s,         song(9),     u"复制暗文"_s});
    row({f7, u"Label2"_s,    kLabel,   {360, 3600, 2055, 495},  u"凯撒移位法："_s,     song(15),    u"凯撒移位法："_s});
    row({f7, u"O1"_s,        kOption,  {2040, 3600, 1095, 255}, u"向前"_s,             song(10.5),  u"向前"_s});
    row({f7, u"O2"_s,        kOption,  {2880, 3600, 735, 255},  u"向后"_s,             song(10.5),  u"向后"_s});
    row({f7, u"Label3"_s,    kLabel,   {3720, 3600, 1575, 375}, u"移动几位："_s,       song(14.25), u"移动几位："_s});
    // The shift-count box must start empty.
    row({f7, u"T3"_s,        kLineBox, {5160, 3600, 375, 375},  empty,                song(9),     u"移动几位："_s});
    row({f7, u"jcbutton8"_s, kKit,     {7680, 3600, 495, 975},  u"返回"_s,             song(15),    u"返回"_s});
    row({f7, u"jcbutton5"_s, kKit,     {5640, 3720, 1935, 375}, u"将暗文复制到明文"_s, song(9.75),  u"将暗文复制到明文"_s});
    row({f7, u"jcbutton1"_s, kKit,     {360, 4200, 1575, 375},  u"前后倒置"_s,         song(11.25), u"前后倒置"_s});
    row({f7, u"jcbutton2"_s, kKit,     {2040, 4200, 1575, 375}, u"恺撒移位"_s,         song(11.25), u"恺撒移位"_s});
    row({f7, u"jcbutton3"_s, kKit,     {3720, 4200, 1575, 375}, u"栅栏易位"_s,         song(11.25), u"栅栏易位"_s});
    row({f7, u"jcbutton4"_s, kKit,     {5400, 4200, 2175, 375}, u"十进制转二进制"_s,   song(11.25), u"十进制转二进制"_s});

    row({f8, u"Label1"_s,    kLabel,   {2760, 120, 2295, 495},  u"暗文解密"_s,         song(24),    u"暗文解密"_s});
    row({f8, u"Label4"_s,    kLabel,   {240, 600, 1935, 375},   u"暗文："_s,           song(15),    u"暗文："_s});
    row({f8, u"T1"_s,        kTextBox, {240, 960, 7455, 975},   empty,                song(14.25), u"暗文："_s});
    row({f8, u"jcbutton6"_s, kKit,     {7800, 960, 375, 975},   u"复制暗文"_s,         song(9),     u"复制暗文"_s});
    row({f8, u"Label5"_s,    kLabel,   {240, 2040, 1935, 375},  u"明文："_s,           song(15),    u"明文："_s});
    row({f8, u"T2"_s,        kTextBox, {240, 2400, 7455, 975},  empty,                song(14.25), u"明文："_s});
    row({f8, u"jcbutton7"_s, kKit,     {7800, 2400, 375, 975},  u"复制明文"_s,         song(9),     u"复制明文"_s});
    row({f8, u"Label2"_s,    kLabel,   {240, 3600, 2055, 495},  u"凯撒移位法："_s,     song(15),    u"凯撒移位法："_s});
    row({f8, u"O1"_s,        kOption,  {1920, 3600, 1095, 255}, u"向前"_s,             song(10.5),  u"向前"_s});
    row({f8, u"O2"_s,        kOption,  {2760, 3600, 735, 255},  u"向后"_s,             song(10.5),  u"向后"_s});
    row({f8, u"Label3"_s,    kLabel,   {3600, 3600, 1575, 375}, u"移动几位："_s,       song(14.25), u"移动几位："_s});
    row({f8, u"T3"_s,        kLineBox, {5040, 3600, 375, 375},  empty,                song(9),     u"移动几位："_s});
    row({f8, u"jcbutton5"_s, kKit,     {5640, 3600, 2175, 375}, u"将明文复制到暗文"_s, song(9.75),  u"将明文复制到暗文"_s});
    row({f8, u"jcbutton4"_s, kKit,     {5640, 4080, 2415, 495}, u"返回"_s,             song(14.25), u"返回"_s});
    row({f8, u"jcbutton1"_s, kKit,     {240, 4200, 1575, 375},  u"前后倒置"_s,         song(11.25), u"前后倒置"_s});
    row({f8, u"jcbutton2"_s, kKit,     {2040, 4200, 1575, 375}, u"恺撒移位"_s,         song(11.25), u"恺撒移位"_s});
    row({f8, u"jcbutton3"_s, kKit,     {3840, 4200, 1575, 375}, u"栅栏易位"_s,         song(11.25), u"栅栏易位"_s});

    row({f10, u"Label1"_s,   kLabel,   {240, 270, 900, 300},    u"课程："_s,                song(), u"课程："_s});
    // shownText has no case for combo boxes, so the text must be notHere; the accessible name is
    // still checked.
    row({f10, u"Combo1"_s,   kChoice,  {1200, 210, 3000, 360},  notHere,                   song(), u"第 1 课（新字符 m）"_s});
    // This label's text is checked but its accessible name is not.
    row({f10, u"Label2"_s,   kLabel,   {4440, 210, 4920, 720},  u"本课 2 个字符：k m"_s,    song(), QString()});
    row({f10, u"Label3"_s,   kLabel,   {240, 1170, 1080, 300},  u"字符速度："_s,            song(), u"字符速度："_s});
    row({f10, u"Spin1"_s,    kNumber,  {1320, 1110, 1260, 360}, notHere,                   song(), u"字符速度"_s});
    row({f10, u"Label4"_s,   kLabel,   {2760, 1170, 1080, 300}, u"有效速度："_s,            song(), u"有效速度："_s});
    row({f10, u"Spin2"_s,    kNumber,  {3840, 1110, 1260, 360}, notHere,                   song(), u"有效速度"_s});
    row({f10, u"Label5"_s,   kLabel,   {5280, 1170, 720, 300},  u"音调："_s,                song(), u"音调："_s});
    row({f10, u"Spin3"_s,    kNumber,  {6000, 1110, 1260, 360}, notHere,                   song(), u"音调"_s});
    row({f10, u"Label6"_s,   kLabel,   {7440, 1170, 720, 300},  u"时长："_s,                song(), u"时长："_s});
    row({f10, u"Spin4"_s,    kNumber,  {8160, 1110, 1200, 360}, notHere,                   song(), u"时长"_s});
    row({f10, u"Command1"_s, kPlain,   {240, 1710, 1260, 420},  u"开始"_s,                  song(), u"开始"_s});
    // The hint label's text is fixed at start; its accessible name is left unchecked.
    row({f10, u"Label7"_s,   kLabel,   {1680, 1770, 7680, 600}, u"选好课程和速度，按“开始”听写。"_s, song(), QString()});
    row({f10, u"Label8"_s,   kLabel,   {240, 2460, 9120, 300},  u"抄收（边听边输入，组与组之间空一格，按回车键结束）："_s, song(), QString()});
    row({f10, u"T1"_s,       kTextBox, {240, 2760, 9120, 1200}, empty,                     song(), u"抄收"_s});
    row({f10, u"Label9"_s,   kLabel,   {240, 4080, 9120, 300},  u"成绩："_s,                song(), u"成绩："_s});
    row({f10, u"T2"_s,       kTextBox, {240, 4380, 9120, 2160}, empty,                     song(), u"成绩"_s});
    row({f10, u"Command2"_s, kPlain,   {8100, 6660, 1260, 420}, u"返回"_s,                  song(), u"返回"_s});
    row({f10, u"Label10"_s,  kLabel,   {240, 6720, 1020, 300},  u"练习方式："_s,            song(), u"练习方式："_s});
    row({f10, u"Combo2"_s,   kChoice,  {1260, 6660, 1620, 360}, notHere,                   song(), u"科赫练习"_s});
    row({f10, u"Combo3"_s,   kChoice,  {3000, 6660, 1800, 360}, notHere,                   song(), u"随机码组"_s});
    row({f10, u"Check2"_s,   kCheck,   {4920, 6690, 900, 300},  u"短码"_s,                  song(), u"短码"_s});
    row({f10, u"Check1"_s,   kCheck,   {3000, 6690, 1320, 300}, u"固定速度"_s,              song(), u"固定速度"_s});
    row({f10, u"Command3"_s, kPlain,   {4440, 6660, 1020, 420}, u"重听"_s,                  song(), u"重听"_s});
    row({f10, u"Check3"_s,   kCheck,   {5940, 6690, 900, 300},  u"噪声"_s,                  song(), u"噪声"_s});
    row({f10, u"Check4"_s,   kCheck,   {6900, 6690, 900, 300},  u"衰落"_s,                  song(), u"衰落"_s});
    row({f10, u"Combo6"_s,   kChoice,  {3000, 6660, 1500, 360}, notHere,                   song(), u"Koch（默认）"_s});
    // The custom-order line box starts empty and carries its own accessible name.
    row({f10, u"T3"_s,       kLineBox, {4560, 6660, 1320, 360}, empty,                     song(), u"自定顺序"_s});

    row({f11, u"Label1"_s,   kLabel,   {240, 270, 720, 300},    u"键型："_s,       song(),      u"键型："_s});
    row({f11, u"Combo1"_s,   kChoice,  {960, 210, 1800, 360},   notHere,          song(),      u"手键"_s});
    row({f11, u"Label2"_s,   kLabel,   {2940, 270, 720, 300},   u"速度："_s,       song(),      u"速度："_s});
    row({f11, u"Spin1"_s,    kNumber,  {3660, 210, 1320, 360},  notHere,          song(),      u"速度"_s});
    row({f11, u"Command3"_s, kPlain,   {8100, 180, 1260, 420},  u"清除"_s,         song(),      u"清除"_s});
    row({f11, u"Command6"_s, kPlain,   {6660, 180, 1380, 420},  u"打开声音文件"_s, song(),      u"打开声音文件"_s});
    // Key1 is a QLabel whose text is not checked but whose accessible name is.
    row({f11, u"Key1"_s,     kLabel,   {240, 720, 9120, 1320},  notHere,          song(),      u"电键"_s});
    // The label must start with no text; its name is not checked.
    row({f11, u"Label3"_s,   kLabel,   {240, 2100, 9120, 300},  empty,            song(),      QString()});
    row({f11, u"Label4"_s,   kLabel,   {240, 2460, 900, 300},   u"译出："_s,       song(),      u"译出："_s});
    row({f11, u"Command1"_s, kPlain,   {6420, 2400, 1080, 360}, u"复制"_s,         song(),      u"复制"_s});
    row({f11, u"Command2"_s, kPlain,   {7620, 2400, 1740, 360}, u"送到翻译界面"_s, song(),      u"送到翻译界面"_s});
    row({f11, u"T1"_s,       kTextBox, {240, 2790, 9120, 780},  empty,            song(12),    u"译出"_s});
    row({f11, u"Label5"_s,   kLabel,   {240, 3690, 1500, 300},  u"手法分析："_s,   song(),      u"手法分析："_s});
    row({f11, u"T2"_s,       kTextBox, {240, 3990, 5520, 2280}, empty,            song(),      u"手法分析"_s});
    row({f11, u"Label6"_s,   kLabel,   {240, 6420, 720, 300},   u"跟发："_s,       song(),      u"跟发："_s});
    row({f11, u"Combo2"_s,   kChoice,  {960, 6360, 1800, 360},  notHere,          song(),      u"课程字符"_s});
    row({f11, u"Combo3"_s,   kChoice,  {2880, 6360, 2400, 360}, notHere,          song(),      u"第 1 课（2 个字符）"_s});
    row({f11, u"Command4"_s, kPlain,   {5400, 6330, 1260, 420}, u"开始跟发"_s,     song(),      u"开始跟发"_s});
    // Of this window's rows only the two text boxes and this empty label use a size other than the
    // default 9 pt.
    row({f11, u"Label7"_s,   kLabel,   {240, 6840, 9120, 360},  empty,            song(14.25), QString()});
    row({f11, u"Label8"_s,   kLabel,   {240, 7260, 7740, 540},  empty,            song(),      QString()});
    row({f11, u"Command5"_s, kPlain,   {8100, 7860, 1260, 420}, u"返回"_s,         song(),      u"返回"_s});

    row({f12, u"Command1"_s, kPlain,   {120, 120, 1575, 375},   u"打开声音文件"_s, song(), u"打开声音文件"_s});
    row({f12, u"Command2"_s, kPlain,   {1815, 120, 975, 375},   u"麦克风"_s,       song(), u"麦克风"_s});
    row({f12, u"Command3"_s, kPlain,   {2910, 120, 975, 375},   u"停止"_s,         song(), u"停止"_s});
    // The dash after the colon is part of the label's starting text and must match exactly.
    row({f12, u"Label1"_s,   kLabel,   {120, 615, 1935, 255},   u"音调：—"_s,      song(), QString()});
    row({f12, u"Label2"_s,   kLabel,   {2175, 615, 1935, 255},  u"速度：—"_s,      song(), QString()});
    row({f12, u"Label3"_s,   kLabel,   {120, 2175, 1575, 255},  u"识别结果："_s,   song(), u"识别结果："_s});
    row({f12, u"T1"_s,       kTextBox, {120, 2490, 6780, 1815}, empty,             song(10.5), u"识别结果"_s});
    row({f12, u"Command4"_s, kPlain,   {120, 4425, 975, 375},   u"复制"_s,         song(), u"复制"_s});
    row({f12, u"Command5"_s, kPlain,   {1215, 4425, 1575, 375}, u"送到翻译界面"_s, song(), u"送到翻译界面"_s});
    // A kind with no constant is written out in full; the empty font skips the font check.
    row({f12, u"Waterfall1"_s, "tinkvell::ui::WaterfallView", {7260, 120, 6480, 1935}, notHere, {}, u"瀑布图"_s});
    row({f12, u"Check1"_s,   kCheck,   {7260, 2160, 900, 285},   u"锁定"_s,     song(), u"锁定"_s});
    row({f12, u"Label4"_s,   kLabel,   {8280, 2175, 1935, 255},  u"选定：自动"_s, song(), QString()});
    row({f12, u"Command6"_s, kPlain,   {10335, 2130, 1215, 330}, u"自动寻找"_s, song(), u"自动寻找"_s});
    row({f12, u"Check2"_s,   kCheck,   {11670, 2160, 1215, 285}, u"多信号"_s,   song(), u"多信号"_s});
    row({f12, u"Label5"_s,   kLabel,   {7260, 2580, 615, 255},   u"带宽："_s,   song(), u"带宽："_s});
    row({f12, u"Combo1"_s,   kChoice,  {7875, 2535, 1095, 330},  notHere,       song(), u"自动"_s});
    row({f12, u"Label6"_s,   kLabel,   {9090, 2580, 615, 255},   u"速度："_s,   song(), u"速度："_s});
    row({f12, u"Spin1"_s,    kNumber,  {9705, 2535, 1335, 330},  notHere,       song(), u"速度"_s});
    row({f12, u"Label7"_s,   kLabel,   {11160, 2580, 615, 255},  u"门限："_s,   song(), u"门限："_s});
    row({f12, u"Spin2"_s,    kNumber,  {11775, 2535, 1215, 330}, notHere,       song(), u"门限"_s});
    row({f12, u"Table1"_s,   "QTableWidget", {7260, 2985, 6480, 1815}, notHere, song(), u"多信号"_s});

    // The expected text holds a newline, and the comparison is exact, line break included.
    row({f13, u"Label1"_s,   kLabel,   {240, 180, 6120, 1020},  u"没有打开学习记录：练习结果不会保存。\n按“新建记录…”或“打开记录…”选一个文件，之后每次练完都会把结果存进去。"_s, song(), QString()});
    row({f13, u"Command1"_s, kPlain,   {240, 1440, 1500, 420},  u"新建记录…"_s, song(), u"新建记录…"_s});
    row({f13, u"Command2"_s, kPlain,   {1860, 1440, 1500, 420}, u"打开记录…"_s, song(), u"打开记录…"_s});
    row({f13, u"Command3"_s, kPlain,   {3480, 1440, 1500, 420}, u"关闭记录"_s,  song(), u"关闭记录"_s});
    row({f13, u"Command4"_s, kPlain,   {5340, 1440, 1020, 420}, u"返回"_s,      song(), u"返回"_s});

    row({f14, u"Label1"_s,   kLabel,   {240, 270, 1080, 300},   u"我的呼号："_s, song(),      u"我的呼号："_s});
    row({f14, u"T1"_s,       kLineBox, {1320, 210, 1500, 360},  empty,          song(),      u"我的呼号"_s});
    row({f14, u"Label2"_s,   kLabel,   {3000, 270, 720, 300},   u"速度："_s,     song(),      u"速度："_s});
    row({f14, u"Spin1"_s,    kNumber,  {3720, 210, 1320, 360},  notHere,        song(),      u"速度"_s});
    row({f14, u"Label3"_s,   kLabel,   {5220, 270, 720, 300},   u"音调："_s,     song(),      u"音调："_s});
    row({f14, u"Spin2"_s,    kNumber,  {5940, 210, 1320, 360},  notHere,        song(),      u"音调"_s});
    row({f14, u"Command3"_s, kPlain,   {8100, 180, 1260, 420},  u"返回"_s,       song(),      u"返回"_s});
    row({f14, u"Label4"_s,   kLabel,   {240, 720, 720, 300},    u"模式："_s,     song(),      u"模式："_s});
    row({f14, u"Combo1"_s,   kChoice,  {960, 660, 1560, 360},   notHere,        song(),      u"单台呼叫"_s});
    row({f14, u"Label5"_s,   kLabel,   {2700, 720, 720, 300},   u"时长："_s,     song(),      u"时长："_s});
    row({f14, u"Combo2"_s,   kChoice,  {3420, 660, 1620, 360},  notHere,        song(),      u"10 分钟"_s});
    row({f14, u"Command1"_s, kPlain,   {5220, 630, 1260, 420},  u"开始"_s,       song(),      u"开始"_s});
    row({f14, u"Command2"_s, kPlain,   {6600, 630, 1260, 420},  u"停止"_s,       song(),      u"停止"_s});
    row({f14, u"Label6"_s,   kLabel,   {240, 1170, 720, 300},   u"条件："_s,     song(),      u"条件："_s});
    // The accessible name differs from the visible caption, "QRM" against "串扰（QRM）", so the name
    // must be set apart from the text.
    row({f14, u"Check1"_s,   kCheck,   {960, 1140, 900, 300},   u"QRM"_s,        song(),      u"串扰（QRM）"_s});
    row({f14, u"Check2"_s,   kCheck,   {1920, 1140, 900, 300},  u"QRN"_s,        song(),      u"天电噪声（QRN）"_s});
    row({f14, u"Check3"_s,   kCheck,   {2880, 1140, 900, 300},  u"QSB"_s,        song(),      u"衰落（QSB）"_s});
    row({f14, u"Check4"_s,   kCheck,   {3840, 1140, 900, 300},  u"颤动"_s,       song(),      u"颤动"_s});
    row({f14, u"Check5"_s,   kCheck,   {4800, 1140, 1320, 300}, u"劣质手法"_s,   song(),      u"劣质手法"_s});
    row({f14, u"Label7"_s,   kLabel,   {240, 1680, 720, 300},   u"呼号："_s,     song(),      u"呼号："_s});
    row({f14, u"T2"_s,       kLineBox, {960, 1590, 2400, 420},  empty,          song(14.25), u"呼号"_s});
    row({f14, u"Label8"_s,   kLabel,   {3540, 1680, 720, 300},  u"交换："_s,     song(),      u"交换："_s});
    row({f14, u"T3"_s,       kLineBox, {4260, 1590, 2400, 420}, empty,          song(14.25), u"交换"_s});
    row({f14, u"Label9"_s,   kLabel,   {6840, 1590, 2520, 480}, notHere,        song(),      QString()});
    row({f14, u"Label10"_s,  kLabel,   {240, 2100, 9120, 300},  notHere,        song(),      QString()});
    row({f14, u"Label11"_s,  kLabel,   {240, 2460, 900, 300},   u"日志："_s,     song(),      u"日志："_s});
    row({f14, u"Table1"_s,   "QTableWidget", {240, 2760, 9120, 2160}, notHere,  song(),      u"日志"_s});
    row({f14, u"Label12"_s,  kLabel,   {240, 5040, 900, 300},   u"成绩："_s,     song(),      u"成绩："_s});
    row({f14, u"T4"_s,       kTextBox, {240, 5340, 5520, 2400}, empty,          song(),      u"成绩"_s});
    // With an empty font, no text and no name, only the chart's kind and place are checked.
    row({f14, u"Chart1"_s,   "tinkvell::ui::ResultChart", {5880, 5340, 3480, 2400}, notHere, {}, QString()});
    row({f14, u"Combo3"_s,   kChoice,  {7980, 660, 1380, 360},  notHere,        song(),      u"手键"_s});
    row({f14, u"Key1"_s,     kLabel,   {6240, 1110, 3120, 420}, notHere,        song(),      u"电键"_s});
    row({f14, u"Label13"_s,  kLabel,   {3000, 2460, 720, 300},  u"已发："_s,     song(),      u"已发："_s});
    row({f14, u"T5"_s,       kLineBox, {3720, 2430, 5640, 300}, empty,          song(),      u"已发"_s});
    // clang-format on
}

void LayoutTest::controlsFollowTheirTable()
{
    QFETCH(ControlRow, row);

    QWidget* widget =
        verifiedControl(m_manager->show(row.window), row.control, toPixels(row.place), row.font);
    if (widget == nullptr) {
        // Every check below needs the widget, so the row stops here when verifiedControl returns
        // null.
        return;
    }
    // The failure message gives the actual class from the meta-object, next to the control's name.
    QVERIFY2(widget->inherits(row.kind),
             qPrintable(u"%1 is a %2"_s.arg(
                 row.control, QString::fromLatin1(widget->metaObject()->className()))));
    // Text is checked only when the row gives some; a row that gives text for a kind shownText
    // does not handle fails on the next check.
    if (row.text) {
        const std::optional<QString> shown = shownText(widget);
        QVERIFY2(shown.has_value(), "not a label, button or text box");
        QCOMPARE(*shown, *row.text);
    }
    // Applies to any control that is a QPlainTextEdit, whatever the row's kind, and requires its
    // vertical scroll bar to be always on.
    if (const auto* box = qobject_cast<const QPlainTextEdit*>(widget)) {
        QCOMPARE(box->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }
    // Rows with an empty accessible name skip this check; for the rest the interface must exist
    // and its name must match exactly.
    if (!row.accessibleName.isEmpty()) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        QVERIFY(accessible != nullptr);
        QCOMPARE(accessible->text(QAccessible::Name), row.accessibleName);
    }
}

QTEST_MAIN(LayoutTest)
#include "layout_test.moc"
