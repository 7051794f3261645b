#pragma once

// Between the thread that decodes a file and the 听码识别 window: what the
// window has not shown yet. The decoding thread posts its news (new text, the
// latest view of tone, speed, level and spectrum, rows of the waterfall, the
// signals of the band, the progress, the end) and
// asks the window to take it only when no earlier request is on its way, so
// that the window's event queue never holds more than one request however
// far the window falls behind; the news merge meanwhile (text appended, the
// view replaced). When the text waiting grows past a limit, the decoding
// thread waits for the window to take it, so that a window that cannot keep
// up holds the decoding back instead of letting the text pile up. Once
// cancelled, nothing more is posted or requested and no one waits.
//
// The other way, the window leaves the user's settings (the decoder's
// controls, whether the band is read) for the thread to take between blocks.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

#include <QString>

#include "decoder/band_reader.h"
#include "decoder/sound_decoder.h"

namespace tinkvell::ui {

// What one look at the decoder shows.
struct DecodingView final {
    double toneHz = 0;
    double wpm = 0;
    double levelDb = -120;
    decoder::SpectrumView spectrum;
    int progress = 0; // in thousandths of the file
};

// How the decoding of a file ended.
enum class DecodingEnd {
    Running,
    Finished, // every sample read, the text complete
    Refused,  // the file cannot be decoded; `refusal` says why
};

// The most waterfall rows kept for a window that has not taken them: older
// ones would scroll out of its view at once.
inline constexpr std::size_t kWaitingWaterfallRows = 160;

struct DecodingNews final {
    bool started = false; // the file can be decoded: the box starts afresh
    QString text;         // the text read, in order
    std::optional<DecodingView> view;
    std::vector<std::vector<float>> waterfall;            // rows of the band's levels, oldest first
    std::optional<std::vector<decoder::BandSignal>> band; // every signal read, when asked
    DecodingEnd end = DecodingEnd::Running;
    QString refusal;
};

// What the user set for the decoding.
struct DecodingSettings final {
    decoder::DecoderControls controls;
    bool readBand = false; // every signal of the band read as well (多信号)

    friend bool operator==(const DecodingSettings&, const DecodingSettings&) = default;
};

class DecodingMailbox final {
public:
    // The text may grow past `textLimit` characters before post() returns
    // only once the window has taken it (at most once more).
    explicit DecodingMailbox(qsizetype textLimit) : m_textLimit(textLimit) {}

    // Adds `news` to what waits and calls `request` (under the mailbox's lock,
    // so never after cancel() has returned) unless a request is already on
    // its way; then waits while the text waiting exceeds the limit. False
    // once cancelled, when nothing is added.
    bool post(DecodingNews news, const std::function<void()>& request);

    // Everything posted since the last take(); the next post() requests again.
    [[nodiscard]] DecodingNews take();

    // Ends the exchange: post() adds and requests nothing more and returns
    // false, also from its wait.
    void cancel();

    [[nodiscard]] bool cancelled() const;

    // Leaves the user's settings for the decoding thread.
    void setSettings(const DecodingSettings& settings);

    // The settings left since the last call, if any.
    [[nodiscard]] std::optional<DecodingSettings> takeSettings();

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_taken;
    DecodingNews m_news;
    bool m_requested = false;
    bool m_cancelled = false;
    qsizetype m_textLimit;
    std::optional<DecodingSettings> m_settings;
};

} // namespace tinkvell::ui
