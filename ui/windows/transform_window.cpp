#include "ui/windows/transform_window.h"

#include <algorithm>
#include <cstddef>

#include <QLineEdit>
#include <QRadioButton>

#include "transforms/text_transforms.h"
#include "ui/framework/text_view.h"
#include "ui/widgets/prompt_box.h"
#include "ui/widgets/text_box.h"

using namespace Qt::StringLiterals;

namespace tinkvell::ui {

namespace {

// Shown when the count box holds anything but a whole number from 0 to the text's length.
QString countRangeMessage(std::size_t characterCount)
{
    return QStringLiteral("移动位数应为 0 到 %1 之间的整数！").arg(characterCount);
}

} // namespace

TransformWindow::TransformWindow(WindowManager& manager, WindowId id) : ManagedWindow(manager, id)
{
}

std::optional<QString> TransformWindow::inputOrWarn(const QString& emptyMessage)
{
    QString input = m_T1->text();
    if (input.isEmpty()) {
        PromptBox::warning(this, emptyMessage);
        return std::nullopt;
    }
    return input;
}

void TransformWindow::transformInput(const QString& emptyMessage, TextTransform transform)
{
    guardMemory([&] {
        if (const std::optional<QString> input = inputOrWarn(emptyMessage)) {
            // Reversal and the rail fences give a text as long as their input.
            if (refuseTooLarge(static_cast<std::size_t>(input->size()))) {
                return;
            }
            showResult(transform(u16View(*input)));
        }
    });
}

void TransformWindow::rotateInput(const QString& emptyMessage)
{
    guardMemory([&] { rotateChecked(emptyMessage); });
}

void TransformWindow::rotateChecked(const QString& emptyMessage)
{
    const std::optional<QString> input = inputOrWarn(emptyMessage);
    if (!input) {
        return;
    }
    const QString countBox = m_T3->text();
    const transforms::TextView text = u16View(*input);
    const transforms::CountReading reading = transforms::readRotationCount(u16View(countBox), text);
    if (!reading.count) {
        PromptBox::warning(this, reading.refusal == transforms::CountRefusal::Empty
                                     ? u"请输入移动几位！"_s
                                     : countRangeMessage(transforms::characterCount(text)));
        return;
    }
    const auto direction = m_O1->isChecked() ? transforms::RotateDirection::Forward
                                             : transforms::RotateDirection::Backward;
    if (refuseTooLarge(text.size())) {
        return;
    }
    showResult(transforms::rotateText(text, *reading.count, direction));
}

void TransformWindow::copyBack()
{
    guardMemory([this] { m_T1->setText(m_T2->text()); });
}

void TransformWindow::setResultLimit(std::size_t units) noexcept
{
    m_resultLimit = std::min(units, transforms::kMaxResultUnits);
}

void TransformWindow::warnTooLarge()
{
    PromptBox::warning(this, u"结果太长，内存不足，无法转换。请缩短输入。"_s);
}

bool TransformWindow::refuseTooLarge(std::size_t resultUnits)
{
    if (transforms::resultFits(resultUnits) && resultUnits <= m_resultLimit) {
        return false;
    }
    warnTooLarge();
    return true;
}

void TransformWindow::showResult(const std::u16string& result)
{
    m_T2->setTextCopy(QStringView(result));
}

} // namespace tinkvell::ui
