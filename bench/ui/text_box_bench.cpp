// Long texts in the windows' text box, against a copy of the box as it was
// before it held long paragraphs in pieces (BaselineTextBox), in the same run.
//
// The sizes are those of the plain text, in MiB (1048576 characters of
// lower-case words and digits, one space between words), taken from the
// environment: TINKVELL_BENCH_SIZES=1,10 (default 1). A 10 MiB text becomes
// about 40 million characters of Morse code in one paragraph; the old box
// needs seconds for every step on it, so the large sizes run once.
//
// Reaction benchmarks (Form2/..., Form7/..., Form8/...): click a button of a
// window until the first screen of the result is painted. The translation
// window converts a long text a part at a time and paints the start of the
// result itself before it makes the rest: the time ends with that paint;
// its two buttons also run with "扩展字符" on (Form2/<button>/扩展字符/<size>),
// on the same texts.
// Elsewhere it is the click and a paint of the target box after it. The rest
// of a long result goes in afterwards while the program is idle, outside the
// time. The baseline is what the old box needed for the same step: the pure
// conversion or transform, then setText on the old box and a paint.
// "十进制转二进制" runs on a number of as many digits as the text has
// characters. The counter after_result_cpu_ms is the CPU time from the first
// change of the target box (the result, or its start, is made) to the end of
// the first paint: what the window and the box add once the conversion or
// transform has given its result. (A conversion timed on its own next to the
// reaction varies by more than that at 10 MiB.)
//
// ResultBox/<step>/<size> times one step of a user in a box made as the Morse
// box T1, holding the Morse text of the plain text: the step, then a paint.
// select_all_copy also checks that the clipboard holds exactly the text.
//
// RepeatedConversions/<size> gives the memory held after 20 and 66 clicks on
// 明文转电码 with the same text (held_after_20_MB, held_after_66_MB): the undo history
// keeps within its byte budget, so the figure stays bounded however often the
// user repeats; below 8 MiB also the figure with the budget off. Dropping the
// history must not freeze a click: longest_click_ms is the slowest of the 66
// clicks, from the click to its return (the first screen is painted by then).
//
// Memory/<size> gives the peak memory above the texts while a box takes the
// Morse text, is painted, and copies it all: in MB and per byte of the text's
// UTF-16 size (peak_per_utf16 for the current box, base_peak_per_utf16 for the
// old one), from the allocated bytes sampled every half millisecond.
//
// NoBreakSpaces/<units> times a box taking words joined by no-break spaces
// (U+00A0), which allow no line break: the text goes in, is painted, filled
// to its end and scrolled to its end. The old box counted such spaces as break
// points and so laid the run out in word wrap, in time that grew with the
// square of its length; NoBreakSpacesBaseline/<units> gives that for the old
// box at sizes it still finishes.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <malloc.h>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "bench/ui/baseline_text_box.h"
#include "bench/ui/window_bench.h"
#include "codec/extended_codec.h"
#include "codec/morse_codec.h"
#include "transforms/text_transforms.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/text_box.h"

namespace {

using namespace tinkvell::ui;
using tinkvell::bench::BaselineTextBox;
using tinkvell::bench::Elapsed;
using tinkvell::bench::measure;

constexpr qsizetype kMiB = 1048576;

// The sizes to run, in MiB.
std::vector<int> sizes()
{
    std::vector<int> result;
    const QByteArray wanted = qgetenv("TINKVELL_BENCH_SIZES");
    for (const QByteArray& part : (wanted.isEmpty() ? QByteArray("1") : wanted).split(',')) {
        if (const int size = part.trimmed().toInt(); size > 0)
            result.push_back(size);
    }
    return result;
}

int iterationsFor(int mib) { return mib >= 8 ? 1 : 3; }

// The texts of one size, made once.
struct Texts final {
    QString plain;
    QString morse;
    QString number;
};

const Texts& texts(int mib)
{
    static std::map<int, std::unique_ptr<Texts>> made;
    std::unique_ptr<Texts>& texts = made[mib];
    if (!texts) {
        texts = std::make_unique<Texts>();
        const std::u16string plain =
            tinkvell::bench::plainWords(static_cast<std::size_t>(mib * kMiB));
        texts->plain = QString::fromStdU16String(plain);
        const auto outcome = tinkvell::codec::encode(plain, {});
        texts->morse =
            QString::fromStdU16String(std::get<tinkvell::codec::Done>(outcome).result.text);
        QString number(mib * kMiB, u'0');
        quint32 seed = 7;
        for (qsizetype i = 0; i < number.size(); ++i) {
            seed = seed * 1103515245U + 12345U;
            number[i] = QChar(u'0' + static_cast<char16_t>((seed >> 16) % 10));
        }
        number[0] = u'7';
        texts->number = number;
    }
    return *texts;
}

// Lets a box take in the rest of a long text, outside any time.
void drain(QPlainTextEdit* box)
{
    if (auto* textBox = qobject_cast<TextBox*>(box))
        textBox->finishFilling();
    QCoreApplication::processEvents();
}

// An old box made as the Morse box of the translation window, in its own window.
struct BaselineWindow final {
    QWidget window;
    BaselineTextBox* box = nullptr;

    BaselineWindow()
    {
        window.resize(twipsSize(8370, 5430));
        box = new BaselineTextBox(&window);
        box->setGeometry(toPixels({240, 480, 7455, 1695}));
        QFont font = makeFont({.points = 14.25});
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        box->setFont(font);
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        box->setTabChangesFocus(true);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
};

BaselineWindow& baselineWindow()
{
    // Never destroyed: a widget must not outlive the application object, which
    // is gone before static objects are.
    static auto* window = new BaselineWindow;
    return *window;
}

// The old box taking `result` after `compute` made it: the baseline of a reaction.
Elapsed baselineReaction(const std::function<void()>& compute, const QString& result)
{
    BaselineWindow& base = baselineWindow();
    base.box->setText(QString());
    QCoreApplication::processEvents();
    return measure([&] {
        compute();
        base.box->setText(result);
        base.box->viewport()->repaint();
    });
}

void report(benchmark::State& state, const Elapsed& reaction, const Elapsed& baseline)
{
    const auto n = static_cast<double>(state.iterations());
    state.counters["cpu_ms"] = reaction.cpu / n;
    state.counters["base_ms"] = baseline.wall / n;
    state.counters["base_cpu_ms"] = baseline.cpu / n;
    state.counters["ratio"] = reaction.wall / baseline.wall;
    state.counters["cpu_ratio"] = reaction.cpu / baseline.cpu;
}

// Times a click until the first screen of the result is painted. A window
// that makes a long result a part at a time paints the start of it itself,
// before the rest is made; the clock stops when that paint is done. For a
// result that goes in at once, the time is the click and a paint after it.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(TextBox* box) : m_viewport(box->viewport())
    {
        m_viewport->installEventFilter(this);
        connect(box->document(), &QTextDocument::contentsChange, this, [this] {
            if (m_timing && !m_changed) {
                m_changed = true;
                m_atChange = since();
            }
        });
    }
    ~FirstPaint() override { m_viewport->removeEventFilter(this); }
    FirstPaint(const FirstPaint&) = delete;
    FirstPaint& operator=(const FirstPaint&) = delete;

    Elapsed click(QAbstractButton* button)
    {
        m_painted = false;
        m_changed = false;
        m_timing = true;
        m_cpuStart = tinkvell::bench::threadCpuMilliseconds();
        m_wallStart = std::chrono::steady_clock::now();
        button->click();
        m_timing = false;
        if (!m_painted) {
            m_viewport->repaint();
            m_atPaint = since();
        }
        return m_atPaint;
    }

    // The CPU time of the last click from the first change of the box to the first paint's end.
    double afterResultCpu() const { return m_changed ? m_atPaint.cpu - m_atChange.cpu : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_viewport || event->type() != QEvent::Paint || !m_timing || m_painted ||
            m_inPaint)
            return false;
        // Lets the paint run now, inside this call, to time its end.
        m_inPaint = true;
        QCoreApplication::sendEvent(m_viewport, event);
        m_inPaint = false;
        m_painted = true;
        m_atPaint = since();
        return true;
    }

private:
    Elapsed since() const
    {
        const std::chrono::duration<double, std::milli> wall =
            std::chrono::steady_clock::now() - m_wallStart;
        return {wall.count(), tinkvell::bench::threadCpuMilliseconds() - m_cpuStart};
    }

    QWidget* m_viewport;
    bool m_timing = false;
    bool m_painted = false;
    bool m_inPaint = false;
    bool m_changed = false;
    double m_cpuStart = 0;
    std::chrono::steady_clock::time_point m_wallStart;
    Elapsed m_atPaint;
    Elapsed m_atChange;
};

// One button of one window: what it reads, where it writes, the transform it runs.
struct ButtonCase final {
    WindowId window;
    const char* button;
    const char* label;
    const char* source;
    const char* target;
    bool number;
    bool extendedCharacters = false; // the translation window's "扩展字符" on
};

constexpr ButtonCase kButtons[] = {
    {WindowId::Form2, "jcbutton2", "明文转电码", "T2", "T1", false},
    {WindowId::Form2, "jcbutton1", "电码转明文", "T1", "T2", false},
    {WindowId::Form2, "jcbutton2", "明文转电码", "T2", "T1", false, true},
    {WindowId::Form2, "jcbutton1", "电码转明文", "T1", "T2", false, true},
    {WindowId::Form7, "jcbutton1", "reverse", "T1", "T2", false},
    {WindowId::Form7, "jcbutton2", "rotate", "T1", "T2", false},
    {WindowId::Form7, "jcbutton3", "railFence", "T1", "T2", false},
    {WindowId::Form7, "jcbutton4", "decimalToBinary", "T1", "T2", true},
    {WindowId::Form7, "jcbutton5", "copyBack", "T2", "T1", false},
    {WindowId::Form8, "jcbutton1", "reverse", "T1", "T2", false},
    {WindowId::Form8, "jcbutton2", "rotate", "T1", "T2", false},
    {WindowId::Form8, "jcbutton3", "railFence", "T1", "T2", false},
    {WindowId::Form8, "jcbutton5", "copyBack", "T2", "T1", false},
};

// The pure computation behind a button, on the texts the window holds.
std::function<void()> computation(const ButtonCase& c, const QString& source, qsizetype count,
                                  bool forward)
{
    using namespace tinkvell;
    const std::u16string_view view(reinterpret_cast<const char16_t*>(source.constData()),
                                   static_cast<std::size_t>(source.size()));
    const std::string label = c.label;
    if (c.window == WindowId::Form2) {
        const bool encode = label == "明文转电码";
        const codec::CodecOptions options{.extendedCharacters = c.extendedCharacters};
        return [view, encode, options] {
            benchmark::DoNotOptimize(encode ? codec::encode(view, {}, options)
                                            : codec::decode(view, {}, options));
        };
    }
    if (label == "reverse")
        return [view] { benchmark::DoNotOptimize(transforms::reverseText(view)); };
    if (label == "rotate")
        return [view, count, forward] {
            benchmark::DoNotOptimize(
                transforms::rotateText(view, static_cast<std::size_t>(count),
                                       forward ? transforms::RotateDirection::Forward
                                               : transforms::RotateDirection::Backward));
        };
    if (label == "railFence") {
        const bool interleave = c.window == WindowId::Form7;
        return [view, interleave] {
            benchmark::DoNotOptimize(interleave ? transforms::railFenceInterleave(view)
                                                : transforms::railFenceSplit(view));
        };
    }
    if (label == "decimalToBinary")
        return [view] {
            const auto number = transforms::readDecimalNumber(view);
            if (number)
                benchmark::DoNotOptimize(transforms::decimalToBinary(*number));
        };
    return [source] { benchmark::DoNotOptimize(QString(source)); }; // copy-back reads the box
}

void runButton(benchmark::State& state, const ButtonCase& c, int mib)
{
    const Texts& t = texts(mib);
    ManagedWindow* window = tinkvell::bench::windowManager().ensureCreated(c.window);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    auto* source = window->findChild<TextBox*>(QString::fromLatin1(c.source));
    auto* target = window->findChild<TextBox*>(QString::fromLatin1(c.target));
    auto* button = window->findChild<KitButton*>(QString::fromLatin1(c.button));
    if (source == nullptr || target == nullptr || button == nullptr) {
        state.SkipWithError("the window or its controls are missing");
        return;
    }
    const std::string label = c.label;
    const QString& input = c.number ? t.number : (label == "电码转明文" ? t.morse : t.plain);
    if (c.window == WindowId::Form2) {
        auto* extended = window->findChild<QCheckBox*>(QStringLiteral("Check1"));
        if (extended == nullptr) {
            state.SkipWithError("the option box is missing");
            return;
        }
        extended->setChecked(c.extendedCharacters);
    }
    source->setText(input);
    drain(source);
    const qsizetype count = input.size() / 3;
    if (c.window != WindowId::Form2) { // there T3 is the dot box
        if (auto* countBox = window->findChild<QLineEdit*>(QStringLiteral("T3")))
            countBox->setText(QString::number(count));
        if (auto* forward = window->findChild<QRadioButton*>(QStringLiteral("O1")))
            forward->setChecked(true);
    }
    const std::function<void()> compute = computation(c, input, count, true);

    button->click();
    drain(target);
    const QString expected = target->text();
    if (expected.isEmpty()) {
        state.SkipWithError("the button wrote nothing");
        return;
    }

    Elapsed reaction;
    Elapsed baseline;
    double afterResult = 0;
    FirstPaint firstPaint(target);
    for (auto _ : state) {
        const Elapsed r = firstPaint.click(button);
        afterResult += firstPaint.afterResultCpu();
        state.SetIterationTime(r.wall / 1e3);
        reaction += r;
        drain(target);
        baseline += baselineReaction(compute, expected);
    }
    if (target->text() != expected) {
        state.SkipWithError("the result changed between clicks");
        return;
    }
    report(state, reaction, baseline);
    state.counters["result_chars"] = static_cast<double>(expected.size());
    state.counters["after_result_cpu_ms"] = afterResult / static_cast<double>(state.iterations());
    baselineWindow().box->setText(QString());
}

// A current box made as the Morse box, holding the Morse text of one size.
struct CurrentWindow final {
    QWidget window;
    TextBox* box = nullptr;

    explicit CurrentWindow(const QString& text)
    {
        window.resize(twipsSize(8370, 5430));
        box = addTextBox(&window, "T1", {240, 480, 7455, 1695}, QString(), {.points = 14.25},
                         QStringLiteral("摩尔斯电码："));
        QFont font = box->font();
        font.setLetterSpacing(QFont::AbsoluteSpacing, 2);
        box->setFont(font);
        box->setTextDirection(Qt::LeftToRight);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
        box->setText(text);
        drain(box);
        box->viewport()->repaint();
    }
};

// One step of a user in the box.
struct Step final {
    const char* name;
    std::function<void(QPlainTextEdit*)> run;
};

void key(QPlainTextEdit* box, Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(box, k, modifiers);
}

const std::vector<Step>& steps()
{
    static const std::vector<Step> all = {
        {"repaint", [](QPlainTextEdit*) {}},
        {"focus",
         [](QPlainTextEdit* box) {
             box->clearFocus();
             box->setFocus();
         }},
        {"right_arrow", [](QPlainTextEdit* box) { key(box, Qt::Key_Right); }},
        {"type_letter", [](QPlainTextEdit* box) { key(box, Qt::Key_A); }},
        {"backspace", [](QPlainTextEdit* box) { key(box, Qt::Key_Backspace); }},
        {"page_down", [](QPlainTextEdit* box) { key(box, Qt::Key_PageDown); }},
        {"scroll_bar_step",
         [](QPlainTextEdit* box) {
             box->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         }},
        {"scroll_to_end", [](QPlainTextEdit* box) { key(box, Qt::Key_End, Qt::ControlModifier); }},
        {"select_all_copy",
         [](QPlainTextEdit* box) {
             key(box, Qt::Key_A, Qt::ControlModifier);
             key(box, Qt::Key_C, Qt::ControlModifier);
         }},
    };
    return all;
}

void runStep(benchmark::State& state, const Step& step, int mib)
{
    const QString& morse = texts(mib).morse;
    // Never destroyed, as the baseline window.
    static auto* current = new std::map<int, std::unique_ptr<CurrentWindow>>;
    std::unique_ptr<CurrentWindow>& now = (*current)[mib];
    if (!now)
        now = std::make_unique<CurrentWindow>(morse);
    BaselineWindow& base = baselineWindow();
    if (base.box->document()->characterCount() != morse.size() + 1) {
        base.box->setText(morse);
        base.box->viewport()->repaint();
    }
    for (QPlainTextEdit* box :
         {static_cast<QPlainTextEdit*>(now->box), static_cast<QPlainTextEdit*>(base.box)}) {
        box->setFocus();
        box->moveCursor(QTextCursor::Start);
        box->viewport()->repaint();
    }
    const bool copies = std::string_view(step.name) == "select_all_copy";
    Elapsed reaction;
    Elapsed baseline;
    for (auto _ : state) {
        const Elapsed r = measure([&] {
            step.run(now->box);
            now->box->viewport()->repaint();
        });
        state.SetIterationTime(r.wall / 1e3);
        reaction += r;
        if (copies && QApplication::clipboard()->text() != now->box->text()) {
            state.SkipWithError("the copy differs from the text");
            return;
        }
        baseline += measure([&] {
            step.run(base.box);
            base.box->viewport()->repaint();
        });
    }
    report(state, reaction, baseline);
    if (copies)
        state.counters["exact"] = QApplication::clipboard()->text() == base.box->text() ? 1 : 0;
}

// The bytes the program holds from the allocator: the heap's blocks in use
// and the blocks it maps on their own. Unlike the resident size, this does not
// hide a peak in memory freed earlier and kept by the allocator.
double allocatedBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// The peak of the allocated bytes above their number before, while `run` runs, in
// bytes: a second thread samples it every half millisecond.
double peakAbove(const std::function<void()>& run)
{
    const double before = allocatedBytes();
    std::atomic<bool> running{true};
    std::atomic<double> peak{before};
    std::thread sampler([&] {
        while (running.load()) {
            const double now = allocatedBytes();
            if (now > peak.load())
                peak.store(now);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    run();
    running.store(false);
    sampler.join();
    return std::max(peak.load(), allocatedBytes()) - before;
}

void runMemory(benchmark::State& state, int mib)
{
    const QString& morse = texts(mib).morse;
    const double utf16 = static_cast<double>(morse.size()) * 2;
    double current = 0;
    double old = 0;
    {
        // Fonts, glyph caches and the like are made once, outside the measurement.
        CurrentWindow warmUp(QStringLiteral("··· ——— ···/"));
        baselineWindow().box->setText(QStringLiteral("··· ——— ···/"));
        baselineWindow().box->viewport()->repaint();
    }
    for (auto _ : state) {
        current = peakAbove([&] {
            CurrentWindow window(morse);
            key(window.box, Qt::Key_A, Qt::ControlModifier);
            key(window.box, Qt::Key_C, Qt::ControlModifier);
            QApplication::clipboard()->clear();
        });
        old = peakAbove([&] {
            BaselineTextBox* box = baselineWindow().box;
            box->setText(morse);
            box->viewport()->repaint();
            key(box, Qt::Key_A, Qt::ControlModifier);
            key(box, Qt::Key_C, Qt::ControlModifier);
            QApplication::clipboard()->clear();
            box->setText(QString());
        });
        state.SetIterationTime(1);
    }
    state.counters["peak_MB"] = current / 1e6;
    state.counters["peak_per_utf16"] = current / utf16;
    state.counters["base_peak_MB"] = old / 1e6;
    state.counters["base_peak_per_utf16"] = old / utf16;
}

// The bytes allocated after `count` clicks on 明文转电码 of the translation
// window with the plain text, each result gone in whole (in `figures`: before
// the first click, after the 20th and after the last); false when the window
// or its controls are missing.
struct Held final {
    double before = 0;
    double afterTwenty = 0;
    double afterAll = 0;
    double longestClickMs = 0; // from the click to its return: the first screen
};
bool afterConversions(int mib, int count, qsizetype undoBudget, Held& figures)
{
    ManagedWindow* window = tinkvell::bench::windowManager().ensureCreated(WindowId::Form2);
    window->show();
    (void)QTest::qWaitForWindowExposed(window);
    auto* source = window->findChild<TextBox*>(QStringLiteral("T2"));
    auto* target = window->findChild<TextBox*>(QStringLiteral("T1"));
    auto* button = window->findChild<KitButton*>(QStringLiteral("jcbutton2"));
    if (source == nullptr || target == nullptr || button == nullptr)
        return false;
    source->setText(texts(mib).plain);
    drain(source);
    target->setText(QString());
    drain(target);
    target->setUndoBudget(undoBudget);
    figures.before = allocatedBytes();
    for (int n = 1; n <= count; ++n) {
        const auto start = std::chrono::steady_clock::now();
        button->click();
        const std::chrono::duration<double, std::milli> click =
            std::chrono::steady_clock::now() - start;
        figures.longestClickMs = std::max(figures.longestClickMs, click.count());
        drain(target);
        if (n == 20)
            figures.afterTwenty = allocatedBytes();
    }
    figures.afterAll = allocatedBytes();
    target->setUndoBudget(TextBox::kUndoBudgetBytes);
    target->setText(QString());
    source->setText(QString());
    drain(target);
    return true;
}

// RepeatedConversions/<size>: the bytes allocated in all, in MB, before the
// first conversion into the Morse box (held_before_MB) and after 20 and 66
// conversions of the same text (held_after_20_MB, held_after_66_MB), with the
// undo history in its budget; at sizes below 8 MiB also after 20 with the
// budget off (unbounded_after_20_MB), as the box was before it had one.
void runRepeatedConversions(benchmark::State& state, int mib)
{
    Held bounded;
    Held unbounded;
    bool found = true;
    for (auto _ : state) {
        found = afterConversions(mib, 66, TextBox::kUndoBudgetBytes, bounded);
        if (found && mib < 8)
            found = afterConversions(mib, 20, std::numeric_limits<qsizetype>::max(), unbounded);
        state.SetIterationTime(1);
    }
    if (!found) {
        state.SkipWithError("the window or its controls are missing");
        return;
    }
    state.counters["held_before_MB"] = bounded.before / 1e6;
    state.counters["held_after_20_MB"] = bounded.afterTwenty / 1e6;
    state.counters["held_after_66_MB"] = bounded.afterAll / 1e6;
    state.counters["longest_click_ms"] = bounded.longestClickMs;
    if (mib < 8)
        state.counters["unbounded_after_20_MB"] = unbounded.afterTwenty / 1e6;
}

// Words of the plain text joined by no-break spaces instead of spaces.
QString noBreakText(qsizetype units)
{
    QString text =
        QString::fromStdU16String(tinkvell::bench::plainWords(static_cast<std::size_t>(units)));
    text.replace(u' ', QChar(0x00A0));
    return text;
}

// The box takes the text, is painted, and shows its end.
void takeAndShowEnd(QPlainTextEdit* box, const QString& text)
{
    if (auto* textBox = qobject_cast<TextBox*>(box))
        textBox->setText(text);
    else
        static_cast<BaselineTextBox*>(box)->setText(text);
    box->viewport()->repaint();
    drain(box);
    key(box, Qt::Key_End, Qt::ControlModifier);
    box->viewport()->repaint();
}

void runNoBreakSpaces(benchmark::State& state, bool old)
{
    const QString text = noBreakText(state.range(0));
    QPlainTextEdit* box = nullptr;
    std::unique_ptr<CurrentWindow> current;
    if (old) {
        box = baselineWindow().box;
    } else {
        current = std::make_unique<CurrentWindow>(QString());
        box = current->box;
    }
    Elapsed elapsed;
    for (auto _ : state) {
        const Elapsed e = measure([&] { takeAndShowEnd(box, text); });
        state.SetIterationTime(e.wall / 1e3);
        elapsed += e;
        if (old)
            static_cast<BaselineTextBox*>(box)->setText(QString());
        else
            current->box->setText(QString());
        drain(box);
    }
    state.counters["cpu_ms"] = elapsed.cpu / static_cast<double>(state.iterations());
}

void registerCases()
{
    benchmark::RegisterBenchmark("NoBreakSpaces",
                                 [](benchmark::State& s) { runNoBreakSpaces(s, false); })
        ->Arg(1 << 20)
        ->Arg(1 << 22)
        ->Arg(1 << 24)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);
    benchmark::RegisterBenchmark("NoBreakSpacesBaseline",
                                 [](benchmark::State& s) { runNoBreakSpaces(s, true); })
        ->Arg(1 << 17)
        ->Arg(1 << 18)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(1);

    for (const int mib : sizes()) {
        const std::string size = std::to_string(mib) + "MiB";
        for (const ButtonCase& c : kButtons) {
            const std::string name = windowName(c.window).toStdString() + "/" + c.label +
                                     (c.extendedCharacters ? "/扩展字符/" : "/") + size;
            benchmark::RegisterBenchmark(name.c_str(),
                                         [c, mib](benchmark::State& s) { runButton(s, c, mib); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(iterationsFor(mib));
        }
        for (const Step& step : steps()) {
            const std::string name = std::string("ResultBox/") + step.name + "/" + size;
            benchmark::RegisterBenchmark(
                name.c_str(), [&step, mib](benchmark::State& s) { runStep(s, step, mib); })
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(iterationsFor(mib));
        }
        benchmark::RegisterBenchmark(("RepeatedConversions/" + size).c_str(),
                                     [mib](benchmark::State& s) { runRepeatedConversions(s, mib); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
        benchmark::RegisterBenchmark(("Memory/" + size).c_str(),
                                     [mib](benchmark::State& s) { runMemory(s, mib); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return tinkvell::bench::runWindowBenchmarks(argc, argv, registerCases,
                                                {.heading = "step", .nameWidth = 36});
}
