#include "decoder/band_reader.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <stdexcept>

#include "decoder/sound_decoder.h"
#include "decoder/spectrum.h"

namespace tinkvell::decoder {

namespace {

// The spectrum is smoothed over this long: a keyed tone is on for about
// half the time, and a few seconds show it through the noise.
constexpr double kSmoothSeconds = 3;
// A peak stands this far over the median of the band (power).
constexpr double kPeakOverMedian = 8;
// Peaks closer than this are one signal (its keying's sidebands).
constexpr double kNearestHz = 40;
// A signal whose peak has not been seen for this long is dropped.
constexpr double kGoneSeconds = 20;
// A peak this close to a signal's tone is that signal.
constexpr double kSameHz = 25;
// A new decoder hears this much of the sound before its peak showed.
constexpr double kHeardBefore = 2;

} // namespace

class BandReader::Impl final {
public:
    explicit Impl(int sampleRate)
        : m_rate(sampleRate), m_block(nextPowerOfTwo(static_cast<std::size_t>(sampleRate / 8))),
          m_binHz(static_cast<double>(sampleRate) / static_cast<double>(m_block))
    {
        if (sampleRate < kMinSampleRate || sampleRate > kMaxSampleRate)
            throw std::invalid_argument("sample rate out of range");
        m_blockSeconds = static_cast<double>(m_block) / m_rate;
        m_smoothing = std::min(1.0, m_blockSeconds / kSmoothSeconds);
    }

    void feed(std::span<const float> samples)
    {
        std::size_t done = 0;
        while (done < samples.size()) {
            const std::size_t take = std::min(samples.size() - done, m_block - m_pending.size());
            const auto part = samples.subspan(done, take);
            m_pending.insert(m_pending.end(), part.begin(), part.end());
            done += take;
            if (m_pending.size() == m_block) {
                // The decoders hear the block before the peaks change, so
                // that a new decoder starts with the block that showed it.
                for (Reader& reader : m_readers)
                    reader.decoder->feed(m_pending);
                m_history.push_back(m_pending);
                if (static_cast<double>(m_history.size()) * m_blockSeconds > kHeardBefore)
                    m_history.pop_front();
                look();
                m_pending.clear();
            }
        }
    }

    void finish()
    {
        for (Reader& reader : m_readers) {
            if (!m_pending.empty())
                reader.decoder->feed(m_pending);
            reader.decoder->finish();
            reader.text += reader.decoder->takeText();
        }
        m_pending.clear();
    }

    std::vector<BandSignal> signalsRead() const
    {
        std::vector<BandSignal> out;
        out.reserve(m_readers.size());
        for (const Reader& reader : m_readers) {
            out.push_back({reader.decoder->toneHz(), reader.decoder->wpm(), reader.decoder->snrDb(),
                           reader.text, reader.id});
        }
        std::sort(out.begin(), out.end(),
                  [](const BandSignal& a, const BandSignal& b) { return a.toneHz < b.toneHz; });
        return out;
    }

private:
    struct Reader final {
        std::unique_ptr<SoundDecoder> decoder;
        std::u16string text;
        int id = 0;
        double lastSeen = 0; // seconds
    };

    // One block's spectrum into the smoothed one; then the peaks are
    // matched to the decoders, new peaks get one, and gone ones are dropped.
    void look()
    {
        const std::vector<double> power = powerSpectrum(m_pending);
        if (m_smooth.empty())
            m_smooth.assign(power.size(), 0.0);
        for (std::size_t k = 0; k < power.size(); ++k)
            m_smooth[k] += m_smoothing * (power[k] - m_smooth[k]);
        m_seconds += m_blockSeconds;
        for (Reader& reader : m_readers)
            reader.text += reader.decoder->takeText();
        if (m_seconds < 1)
            return;
        for (const double hz : peaks()) {
            auto near = std::find_if(m_readers.begin(), m_readers.end(), [&](const Reader& r) {
                return std::abs(r.decoder->toneHz() - hz) < kSameHz;
            });
            if (near != m_readers.end()) {
                near->lastSeen = m_seconds;
            } else if (m_readers.size() < kMostSignals) {
                DecoderOptions options;
                options.toneHz = hz;
                Reader reader{
                    std::make_unique<SoundDecoder>(m_rate, options), {}, ++m_lastId, m_seconds};
                for (const std::vector<float>& block : m_history)
                    reader.decoder->feed(block);
                m_readers.push_back(std::move(reader));
            }
        }
        std::erase_if(m_readers,
                      [&](const Reader& r) { return m_seconds - r.lastSeen > kGoneSeconds; });
    }

    // The peaks of the smoothed spectrum in the band, strongest first.
    std::vector<double> peaks() const
    {
        const auto first = static_cast<std::size_t>(std::ceil(kLowHz / m_binHz));
        const auto last =
            std::min(m_smooth.size() - 2,
                     static_cast<std::size_t>(std::min(kHighHz, 0.45 * m_rate) / m_binHz));
        if (first < 1 || first >= last)
            return {};
        std::vector<double> band(m_smooth.begin() + static_cast<std::ptrdiff_t>(first),
                                 m_smooth.begin() + static_cast<std::ptrdiff_t>(last) + 1);
        std::nth_element(band.begin(), band.begin() + static_cast<std::ptrdiff_t>(band.size() / 2),
                         band.end());
        const double floor = kPeakOverMedian * band[band.size() / 2];
        std::vector<std::size_t> found;
        for (std::size_t k = first; k <= last; ++k) {
            if (m_smooth[k] > floor && m_smooth[k] >= m_smooth[k - 1] &&
                m_smooth[k] > m_smooth[k + 1])
                found.push_back(k);
        }
        std::sort(found.begin(), found.end(),
                  [&](std::size_t a, std::size_t b) { return m_smooth[a] > m_smooth[b]; });
        std::vector<double> hz;
        for (std::size_t k : found) {
            const double a = m_smooth[k - 1];
            const double b = m_smooth[k];
            const double c = m_smooth[k + 1];
            const double denominator = a - 2 * b + c;
            const double shift = denominator < 0 ? 0.5 * (a - c) / denominator : 0;
            const double f = (static_cast<double>(k) + std::clamp(shift, -0.5, 0.5)) * m_binHz;
            if (std::none_of(hz.begin(), hz.end(),
                             [&](double h) { return std::abs(h - f) < kNearestHz; }))
                hz.push_back(f);
        }
        return hz;
    }

    int m_rate;
    std::size_t m_block;
    double m_binHz;
    double m_blockSeconds = 0;
    double m_smoothing = 1;
    double m_seconds = 0;
    std::vector<float> m_pending;
    std::deque<std::vector<float>> m_history; // the last blocks, for a new decoder
    std::vector<double> m_smooth;
    std::vector<Reader> m_readers;
    int m_lastId = 0;
};

BandReader::BandReader(int sampleRate) : m_impl(std::make_unique<Impl>(sampleRate)) {}
BandReader::~BandReader() = default;
void BandReader::feed(std::span<const float> samples) { m_impl->feed(samples); }
void BandReader::finish() { m_impl->finish(); }
std::vector<BandSignal> BandReader::signalsRead() const { return m_impl->signalsRead(); }

} // namespace tinkvell::decoder
