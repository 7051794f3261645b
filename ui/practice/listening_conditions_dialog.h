#pragma once

// "收听条件": the band conditions a listening practice is heard under, in a
// small window of its own that "收听条件…" opens: the settings of the noise
// and the fading that the window's "噪声" and "衰落" switch on (signal-to-noise
// ratio, noise bandwidth, fading depth and period; at their defaults the two
// check boxes sound as they always have), and the conditions of the air: QRM
// (other stations near the tone), QRN (static crashes), chirp, flutter and
// the sending station's hand-sent fist (timing spread, weight, dah:dit
// ratio). Every condition is off by default; the settings are read when a
// run starts.

#include <QDialog>

#include "sound/band_conditions.h"
#include "sound/on_air.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace tinkvell::ui {

class ListeningConditionsDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ListeningConditionsDialog(QWidget* parent);

    // The noise and fading settings; whether each is on, and the seed, are the caller's.
    [[nodiscard]] sound::BandConditions band() const;

    // The conditions of the air as chosen.
    [[nodiscard]] sound::OnAirConditions onAir() const;

private:
    QSpinBox* m_snr = nullptr;
    QComboBox* m_bandwidth = nullptr;
    QSpinBox* m_fadingDepth = nullptr;
    QSpinBox* m_fadingPeriod = nullptr;
    QSpinBox* m_qrmStations = nullptr;
    QCheckBox* m_qrn = nullptr;
    QSpinBox* m_qrnRate = nullptr;
    QCheckBox* m_chirp = nullptr;
    QCheckBox* m_flutter = nullptr;
    QCheckBox* m_fist = nullptr;
    QSpinBox* m_fistSpread = nullptr;
    QDoubleSpinBox* m_fistWeight = nullptr;
    QDoubleSpinBox* m_fistRatio = nullptr;
};

} // namespace tinkvell::ui
