// The translation window's two conversions on a 1 MB text (1048576 characters
// of lower-case words and digits, one space between words), and what its
// Morse box costs on the one long paragraph such a text becomes.
//
// Form2/明文转电码 and Form2/电码转明文 time, in each iteration, the reaction
// (click, then wait until the target box holds the result and is laid out;
// the benchmark's time) and next to it the baseline (the same box taking that
// same result with setPlainText and being laid out the same way), in turns
// one before the other. Both start from the same state: the target box already
// holds that result. "Laid out" means: pending events handled, every block of
// the document laid out, and the visible part painted. The goal is reaction
// <= 1.25 x baseline; the table printed at the end gives the ratio of the
// total times, in wall-clock and in thread CPU time (the steadier of the two
// on a busy machine).
//
// Form2/paste_T2 is what the user waits for when pasting the 1 MB text into
// the plain-text box. MorseBox/... set the 4 MB Morse text into a box made as
// T1 is, with one of its options changed, to see what the box's own time
// depends on.
//
// Run with QT_QPA_PLATFORM=offscreen (set here when it is unset).

#include <functional>
#include <string>
#include <vector>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QtTest/QTest>

#include <benchmark/benchmark.h>

#include "bench/bench_text.h"
#include "bench/ui/window_bench.h"
#include "codec/morse_codec.h"
#include "ui/framework/window_manager.h"
#include "ui/widgets/controls.h"
#include "ui/widgets/kit_button.h"
#include "ui/windows/form2.h"

namespace {

using namespace tinkvell::ui;
using tinkvell::bench::Elapsed;
using tinkvell::bench::measure;

constexpr std::size_t kTextLength = 1048576;

const QString& plainText()
{
    static const QString text = QString::fromStdU16String(tinkvell::bench::plainWords(kTextLength));
    return text;
}

// The plain text as Morse code with the window's default symbols.
const QString& morseText()
{
    static const QString text = [] {
        const auto outcome = tinkvell::codec::encode(tinkvell::bench::plainWords(kTextLength), {});
        return QString::fromStdU16String(std::get<tinkvell::codec::Done>(outcome).result.text);
    }();
    return text;
}

// How much of a box's document is laid out before it counts as done.
enum class Extent {
    EveryBlock,  // the whole document, as the measurements of the window use
    VisiblePart, // only what the box lays out by itself to paint the visible lines
};

// Lets the box finish with its new text: pending events handled, the blocks
// laid out, the visible part painted.
void settle(QPlainTextEdit* box, Extent extent = Extent::EveryBlock)
{
    // A long result goes in while the program is idle; the measurement waits for all of it.
    if (auto* textBox = qobject_cast<TextBox*>(box))
        textBox->finishFilling();
    QCoreApplication::processEvents();
    if (extent == Extent::EveryBlock) {
        tinkvell::bench::layOutEveryBlock(box);
    }
    box->viewport()->repaint();
}

// The box's text as the windows read it.
QString textOf(QPlainTextEdit* box)
{
    auto* textBox = qobject_cast<TextBox*>(box);
    return textBox != nullptr ? textBox->text() : box->toPlainText();
}

// The translation window, shown.
Form2* shownWindow()
{
    auto* window = qobject_cast<Form2*>(tinkvell::bench::windowManager().show(WindowId::Form2));
    if (window != nullptr) {
        (void)QTest::qWaitForWindowExposed(window);
    }
    return window;
}

// One conversion button: the box it reads, the box it writes.
struct Conversion final {
    const char* button;
    const char* source;
    const char* target;
};

constexpr Conversion kEncode{"jcbutton2", "T2", "T1"};
constexpr Conversion kDecode{"jcbutton1", "T1", "T2"};

void runConversion(benchmark::State& state, const Conversion& conversion, const QString& input,
                   const QString& expected)
{
    Form2* window = shownWindow();
    if (window == nullptr) {
        state.SkipWithError("the translation window is missing");
        return;
    }
    auto* source = window->findChild<QPlainTextEdit*>(QString::fromLatin1(conversion.source));
    auto* target = window->findChild<QPlainTextEdit*>(QString::fromLatin1(conversion.target));
    auto* button = window->findChild<KitButton*>(QString::fromLatin1(conversion.button));
    if (source == nullptr || target == nullptr || button == nullptr) {
        state.SkipWithError("the translation window or its controls are missing");
        return;
    }
    source->setPlainText(input);
    settle(source);
    button->click();
    settle(target);
    if (textOf(target) != expected) {
        state.SkipWithError("the conversion did not write the expected result");
        return;
    }

    // Every other iteration runs the baseline first, so that neither side
    // always inherits what the other left behind (freed memory, caches).
    Elapsed reaction;
    Elapsed baseline;
    bool baselineFirst = false;
    for (auto _ : state) {
        const auto react = [&] {
            return measure([&] {
                button->click();
                settle(target);
            });
        };
        const auto base = [&] {
            return measure([&] {
                target->setPlainText(expected);
                settle(target);
            });
        };
        Elapsed r;
        if (baselineFirst) {
            baseline += base();
            r = react();
        } else {
            r = react();
            baseline += base();
        }
        baselineFirst = !baselineFirst;
        state.SetIterationTime(r.wall / 1e3);
        reaction += r;
    }
    if (textOf(target) != expected) {
        state.SkipWithError("the result changed between clicks");
        return;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["input_chars"] = static_cast<double>(input.size());
    state.counters["result_chars"] = static_cast<double>(expected.size());
    state.counters["base_ms"] = baseline.wall / n;
    state.counters["ratio"] = reaction.wall / baseline.wall;
    state.counters["cpu_ms"] = reaction.cpu / n;
    state.counters["base_cpu_ms"] = baseline.cpu / n;
    state.counters["cpu_ratio"] = reaction.cpu / baseline.cpu;
}

void BM_Encode(benchmark::State& state) { runConversion(state, kEncode, plainText(), morseText()); }

void BM_Decode(benchmark::State& state)
{
    // Every code is followed by the space its separator or the closing separator gives.
    runConversion(state, kDecode, morseText(), plainText() + u' ');
}

// The user pastes the 1 MB text into T2, which held it already.
void BM_PastePlainText(benchmark::State& state)
{
    Form2* window = shownWindow();
    auto* box =
        window != nullptr ? window->findChild<QPlainTextEdit*>(QStringLiteral("T2")) : nullptr;
    if (box == nullptr) {
        state.SkipWithError("the plain-text box is missing");
        return;
    }
    box->setPlainText(plainText());
    settle(box);
    for (auto _ : state) {
        const Elapsed e = measure([&] {
            box->setPlainText(plainText());
            settle(box);
        });
        state.SetIterationTime(e.wall / 1e3);
    }
}

// One variant of the Morse box: a change to a box made as T1 is, and the text it takes.
struct BoxVariant final {
    const char* name;
    std::function<void(QPlainTextEdit*)> change;
    std::function<QString()> text;
    Extent extent = Extent::EveryBlock;
};

// The Morse text with every 16th separator followed by a line break: the same
// characters in about 8000 short paragraphs instead of one.
QString morseInParagraphs()
{
    QString text = morseText();
    int separators = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == u'/' && ++separators % 16 == 0 && i + 1 < text.size()) {
            text.insert(i + 1, u'\n');
        }
    }
    return text;
}

const std::vector<BoxVariant>& boxVariants()
{
    static const std::vector<BoxVariant> variants = {
        {"as_T1", [](QPlainTextEdit*) {}, morseText},
        {"wrap_anywhere",
         [](QPlainTextEdit* box) { box->setWordWrapMode(QTextOption::WrapAnywhere); }, morseText},
        {"no_wrap", [](QPlainTextEdit* box) { box->setLineWrapMode(QPlainTextEdit::NoWrap); },
         morseText},
        {"centre_on_scroll", [](QPlainTextEdit* box) { box->setCenterOnScroll(true); }, morseText},
        {"read_only", [](QPlainTextEdit* box) { box->setReadOnly(true); }, morseText},
        // A block limit high enough to keep every paragraph of these texts.
        {"maximum_block_count", [](QPlainTextEdit* box) { box->setMaximumBlockCount(1'000'000); },
         morseText},
        {"font_DejaVu_Sans_Mono",
         [](QPlainTextEdit* box) { box->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 14)); },
         morseText},
        {"in_short_paragraphs", [](QPlainTextEdit*) {}, morseInParagraphs},
        {"in_short_paragraphs_visible_part", [](QPlainTextEdit*) {}, morseInParagraphs,
         Extent::VisiblePart},
        {"as_T1_visible_part", [](QPlainTextEdit*) {}, morseText, Extent::VisiblePart},
    };
    return variants;
}

void runBoxVariant(benchmark::State& state, const BoxVariant& variant)
{
    QWidget window;
    window.resize(twipsSize(8370, 5430));
    QPlainTextEdit* box = addTextBox(&window, "T1", {240, 480, 7455, 1695}, QString(),
                                     {.points = 14.25}, QStringLiteral("摩尔斯电码："));
    variant.change(box);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    const QString text = variant.text();
    box->setPlainText(text);
    settle(box, variant.extent);
    for (auto _ : state) {
        const Elapsed e = measure([&] {
            box->setPlainText(text);
            settle(box, variant.extent);
        });
        state.SetIterationTime(e.wall / 1e3);
    }
    state.counters["chars"] = static_cast<double>(text.size());
    state.counters["paragraphs"] = static_cast<double>(box->document()->blockCount());
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark("Form2/明文转电码", BM_Encode)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
    benchmark::RegisterBenchmark("Form2/电码转明文", BM_Decode)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(8);
    benchmark::RegisterBenchmark("Form2/paste_T2", BM_PastePlainText)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(5);
    for (const BoxVariant& variant : boxVariants()) {
        const std::string name = std::string("MorseBox/") + variant.name;
        benchmark::RegisterBenchmark(
            name.c_str(), [&variant](benchmark::State& state) { runBoxVariant(state, variant); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    return tinkvell::bench::runWindowBenchmarks(argc, argv, registerBenchmarks,
                                                {.heading = "conversion", .nameWidth = 24});
}
