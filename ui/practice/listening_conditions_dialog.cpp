#include "ui/practice/listening_conditions_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

constexpr int kPercent = 100;

template <class Box>
Box* named(Box* box, const char* objectName, const QString& name, const QString& toolTip)
{
    box->setObjectName(QString::fromLatin1(objectName));
    box->setAccessibleName(name);
    box->setToolTip(toolTip);
    return box;
}

QSpinBox* spinBox(QWidget* parent, const char* objectName, int minimum, int maximum, int value,
                  const QString& suffix, const QString& name, const QString& toolTip)
{
    auto* box = named(new QSpinBox(parent), objectName, name, toolTip);
    box->setRange(minimum, maximum);
    box->setValue(value);
    box->setSuffix(suffix);
    return box;
}

QDoubleSpinBox* decimalBox(QWidget* parent, const char* objectName, double minimum, double maximum,
                           double value, const QString& name, const QString& toolTip)
{
    auto* box = named(new QDoubleSpinBox(parent), objectName, name, toolTip);
    box->setDecimals(1);
    box->setSingleStep(0.1);
    box->setRange(minimum, maximum);
    box->setValue(value);
    return box;
}

QCheckBox* checkBox(QWidget* parent, const char* objectName, const QString& caption,
                    const QString& toolTip)
{
    return named(new QCheckBox(caption, parent), objectName, caption, toolTip);
}

} // namespace

ListeningConditionsDialog::ListeningConditionsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(u"ConditionsDialog"_s);
    setWindowTitle(u"收听条件"_s);
    setAccessibleName(u"收听条件"_s);
    const sound::BandConditions band;
    const sound::OnAirConditions air;

    m_snr = spinBox(this, "Spin11", -10, 30, static_cast<int>(band.snrDb), u" dB"_s, u"信噪比"_s,
                    u"勾选“噪声”时信号比噪声强多少（-10～30 dB，越小越难抄）"_s);
    m_bandwidth = named(new QComboBox(this), "Combo11", u"噪声带宽"_s,
                        u"勾选“噪声”时噪声的带宽：500 Hz（窄带滤波器）或 2400 Hz（宽带）"_s);
    m_bandwidth->addItems({u"500 Hz"_s, u"2400 Hz"_s});
    m_fadingDepth =
        spinBox(this, "Spin12", 0, kPercent, static_cast<int>(band.fadingDepth * kPercent), u" %"_s,
                u"衰落深度"_s, u"勾选“衰落”时信号强弱起伏的深度（0～100 %）"_s);
    m_fadingPeriod = spinBox(this, "Spin13", 2, 20, static_cast<int>(band.fadingPeriodSeconds),
                             u" 秒"_s, u"衰落周期"_s, u"勾选“衰落”时信号起伏一次大约多少秒"_s);
    m_qrmStations =
        spinBox(this, "Spin14", 0, 3, air.qrm.stations, u" 个电台"_s, u"QRM 干扰电台"_s,
                u"QRM：另外一到三个电台在附近（偏离 50～600 Hz）用各自的速度和音量发报；"
                u"0 为关闭"_s);
    m_qrn = checkBox(this, "Check11", u"QRN 天电干扰"_s, u"QRN：随机出现的短促静电噼啪声"_s);
    m_qrnRate = spinBox(this, "Spin18", 1, 600, static_cast<int>(air.qrn.crashesPerMinute),
                        u" 次/分"_s, u"QRN 每分钟次数"_s, u"静电噼啪声平均每分钟出现几次"_s);
    m_chirp = checkBox(this, "Check12", u"啁啾（chirp）"_s,
                       u"发射机每次按键时音调略有滑动，再稳定下来"_s);
    m_flutter = checkBox(this, "Check13", u"颤动（flutter）"_s,
                         u"信号快速抖动，像极光传播路径上听到的那样"_s);
    m_fist = checkBox(this, "Check14", u"手键手法"_s,
                      u"发报台用手键发报：点、划和间隔的长短不完全均匀"_s);
    m_fistSpread = spinBox(this, "Spin15", 0, 30, static_cast<int>(air.fist.spread * kPercent),
                           u" %"_s, u"手法抖动"_s,
                           u"每个点、划和间隔长短的波动（标准差占应有长度的百分比，5 % 手法好，"
                           u"20 % 手法差）"_s);
    m_fistWeight = decimalBox(this, "Spin16", -0.3, 0.5, air.fist.weight, u"手法轻重"_s,
                              u"每个点和划加长多少（以点长为单位，从后面的间隔中扣除）：大于 0 "
                              u"手重，小于 0 手轻"_s);
    m_fistRatio = decimalBox(this, "Spin17", 2.0, 4.5, air.fist.dahDitRatio, u"划点比"_s,
                             u"划的长度是点的几倍（标准为 3）"_s);

    auto* layout = new QFormLayout(this);
    const auto row = [layout](const QString& label, QWidget* field) {
        auto* caption = new QLabel(label);
        caption->setBuddy(field);
        layout->addRow(caption, field);
    };
    row(u"信噪比："_s, m_snr);
    row(u"噪声带宽："_s, m_bandwidth);
    row(u"衰落深度："_s, m_fadingDepth);
    row(u"衰落周期："_s, m_fadingPeriod);
    row(u"QRM："_s, m_qrmStations);
    layout->addRow(m_qrn, m_qrnRate);
    layout->addRow(m_chirp);
    layout->addRow(m_flutter);
    layout->addRow(m_fist);
    row(u"手法抖动："_s, m_fistSpread);
    row(u"手法轻重："_s, m_fistWeight);
    row(u"划点比："_s, m_fistRatio);
    auto* close = new QPushButton(u"关闭"_s, this);
    close->setObjectName(u"Command1"_s);
    close->setAccessibleName(u"关闭"_s);
    close->setToolTip(u"关闭这个窗口；设置在下次按“开始”时生效"_s);
    layout->addRow(close);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

sound::BandConditions ListeningConditionsDialog::band() const
{
    sound::BandConditions band;
    band.snrDb = m_snr->value();
    band.noiseBandwidthHz = m_bandwidth->currentIndex() == 1 ? 2400 : 500;
    band.fadingDepth = static_cast<double>(m_fadingDepth->value()) / kPercent;
    band.fadingPeriodSeconds = m_fadingPeriod->value();
    return band;
}

sound::OnAirConditions ListeningConditionsDialog::onAir() const
{
    sound::OnAirConditions air;
    air.qrm.stations = m_qrmStations->value();
    air.qrn.on = m_qrn->isChecked();
    air.qrn.crashesPerMinute = m_qrnRate->value();
    air.chirp.on = m_chirp->isChecked();
    air.flutter.on = m_flutter->isChecked();
    air.fist.on = m_fist->isChecked();
    air.fist.spread = static_cast<double>(m_fistSpread->value()) / kPercent;
    air.fist.weight = m_fistWeight->value();
    air.fist.dahDitRatio = m_fistRatio->value();
    return air;
}

} // namespace tinkvell::ui
