// Every button of the encryption window Form7 and the decryption window Form8
// on a 1 MB text (1048576 characters of lower-case words and digits, one space
// between words); "十进制转二进制" on a number of 1,048,576 digits instead.
//
// Each iteration measures the button twice, one right after the other: the
// reaction (click, then wait until the target holds the result and is laid
// out; the benchmark's time) and the baseline (write that same result into
// the same target and wait the same way). The counters and the table printed
// at the end give both, in wall-clock and in thread CPU time, and the ratio
// reaction / baseline; the goal is at most 1.25. The copy buttons write the
// clipboard, not a box: they are timed on their own, without a baseline.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <random>
#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "bench/ui/window_bench.h"
#include "ui/framework/managed_window.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/kit_button.h"
#include "ui/widgets/text_box.h"

namespace {

using namespace tinkvell::ui;
using tinkvell::bench::Elapsed;
using tinkvell::bench::measure;

constexpr std::size_t kTextLength = 1048576;
constexpr std::size_t kNumberDigits = 1048576;

// Where a button puts its result.
enum class Target { LowerBox, UpperBox, Clipboard };

// What the upper box holds before the button is pressed.
enum class Input { Words, Number };

// One button of one window.
struct ButtonCase final {
    WindowId window;
    const char* button; // the control's name
    const char* label;  // the name in the benchmark's name
    Input input;
    Target target;
    int iterations;
};

constexpr ButtonCase kCases[] = {
    {WindowId::Form7, "jcbutton1", "reverse", Input::Words, Target::LowerBox, 5},
    {WindowId::Form7, "jcbutton2", "rotate", Input::Words, Target::LowerBox, 5},
    {WindowId::Form7, "jcbutton3", "railFence", Input::Words, Target::LowerBox, 5},
    // The binary digits form one unbreakable run, which the box lays out far
    // more slowly than words: two iterations take about as long as the rest.
    {WindowId::Form7, "jcbutton4", "decimalToBinary_1048576digits", Input::Number, Target::LowerBox,
     2},
    {WindowId::Form7, "jcbutton5", "copyBack", Input::Words, Target::UpperBox, 5},
    {WindowId::Form7, "jcbutton6", "copyUpper", Input::Words, Target::Clipboard, 20},
    {WindowId::Form7, "jcbutton7", "copyLower", Input::Words, Target::Clipboard, 20},
    {WindowId::Form8, "jcbutton1", "reverse", Input::Words, Target::LowerBox, 5},
    {WindowId::Form8, "jcbutton2", "rotate", Input::Words, Target::LowerBox, 5},
    {WindowId::Form8, "jcbutton3", "railFence", Input::Words, Target::LowerBox, 5},
    {WindowId::Form8, "jcbutton5", "copyBack", Input::Words, Target::UpperBox, 5},
    {WindowId::Form8, "jcbutton6", "copyUpper", Input::Words, Target::Clipboard, 20},
    {WindowId::Form8, "jcbutton7", "copyLower", Input::Words, Target::Clipboard, 20},
};

// A positive whole number of the given number of decimal digits; always the same.
QString longNumber(std::size_t digits)
{
    std::mt19937 random(7);
    QString number;
    number.reserve(static_cast<qsizetype>(digits));
    number.append(QChar(u'1' + static_cast<char16_t>(random() % 9)));
    while (static_cast<std::size_t>(number.size()) < digits) {
        number.append(QChar(u'0' + static_cast<char16_t>(random() % 10)));
    }
    return number;
}

const QString& words()
{
    static const QString text = QString::fromStdU16String(tinkvell::bench::plainWords(kTextLength));
    return text;
}

const QString& number()
{
    static const QString text = longNumber(kNumberDigits);
    return text;
}

// A window set up for one button: shown, its boxes filled, the count a third of the text.
struct Prepared final {
    QPlainTextEdit* upper = nullptr;
    QPlainTextEdit* lower = nullptr;
    KitButton* button = nullptr;
};

Prepared prepare(const ButtonCase& c)
{
    ManagedWindow* window = tinkvell::bench::windowManager().ensureCreated(c.window);
    window->show();
    Prepared p;
    p.upper = window->findChild<QPlainTextEdit*>(QStringLiteral("T1"));
    p.lower = window->findChild<QPlainTextEdit*>(QStringLiteral("T2"));
    p.button = window->findChild<KitButton*>(QString::fromLatin1(c.button));
    p.upper->setPlainText(c.input == Input::Number ? number() : words());
    p.lower->setPlainText(words());
    window->findChild<QLineEdit*>(QStringLiteral("T3"))->setText(QString::number(kTextLength / 3));
    window->findChild<QRadioButton*>(QStringLiteral("O1"))->setChecked(true);
    QCoreApplication::processEvents();
    return p;
}

// Lets the box finish with new text: pending events handled, every block laid out.
void settle(QPlainTextEdit* box)
{
    // A long result goes in while the program is idle; the measurement waits for all of it.
    if (auto* textBox = qobject_cast<TextBox*>(box))
        textBox->finishFilling();
    QCoreApplication::processEvents();
    tinkvell::bench::layOutEveryBlock(box);
}

// The box the button writes, or nullptr for the clipboard.
QPlainTextEdit* targetBox(const ButtonCase& c, const Prepared& p)
{
    switch (c.target) {
    case Target::LowerBox:
        return p.lower;
    case Target::UpperBox:
        return p.upper;
    case Target::Clipboard:
        return nullptr;
    }
    return nullptr;
}

void settleTarget(QPlainTextEdit* box)
{
    if (box != nullptr) {
        settle(box);
    } else {
        QCoreApplication::processEvents();
    }
}

// Each iteration times the reaction (the benchmark's time), then the baseline,
// so that both see the same state of the machine.
void runButton(benchmark::State& state, const ButtonCase& c)
{
    const Prepared p = prepare(c);
    QPlainTextEdit* box = targetBox(c, p);
    const auto result = [&] {
        if (auto* textBox = qobject_cast<TextBox*>(box))
            return textBox->text();
        return box != nullptr ? box->toPlainText() : QGuiApplication::clipboard()->text();
    };
    p.button->click();
    settleTarget(box);
    const QString expected = result();
    if (expected.isEmpty()) {
        state.SkipWithError("the button wrote nothing");
        return;
    }

    Elapsed reaction;
    Elapsed baseline;
    for (auto _ : state) {
        const Elapsed r = measure([&] {
            p.button->click();
            settleTarget(box);
        });
        state.SetIterationTime(r.wall / 1e3);
        const Elapsed b = box == nullptr ? Elapsed{} : measure([&] {
            box->setPlainText(expected);
            settle(box);
        });
        reaction += r;
        baseline += b;
    }
    if (result() != expected) {
        state.SkipWithError("the result changed between clicks");
        return;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["result_chars"] = static_cast<double>(expected.size());
    state.counters["cpu_ms"] = reaction.cpu / n;
    if (box != nullptr) {
        state.counters["base_ms"] = baseline.wall / n;
        state.counters["ratio"] = reaction.wall / baseline.wall;
        state.counters["base_cpu_ms"] = baseline.cpu / n;
        state.counters["cpu_ratio"] = reaction.cpu / baseline.cpu;
    }
}

void registerCases()
{
    for (const ButtonCase& c : kCases) {
        const std::string name = windowName(c.window).toStdString() + "/" + c.label;
        const auto run = [c](benchmark::State& state) { runButton(state, c); };
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(c.iterations);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const tinkvell::bench::RatioTable table{
        .heading = "button",
        .nameWidth = 40,
        .withoutBaseline = "(clipboard: no box, no baseline)",
    };
    return tinkvell::bench::runWindowBenchmarks(argc, argv, registerCases, table);
}
