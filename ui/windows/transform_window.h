#pragma once

// What the encryption and decryption windows share: the upper box T1 (input),
// the lower box T2 (output), the rotation count T3 and the direction options
// O1 ("向前") and O2 ("向后"), and the reactions that work on them. Each window
// creates these controls from its own control table and wires its own buttons
// to the reactions with its own messages.

#include <cstddef>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "transforms/text_transforms.h"
#include "ui/framework/log.h"
#include "ui/framework/managed_window.h"
#include "ui/widgets/controls.h"

class QLineEdit;
class QRadioButton;

namespace tinkvell::ui {

class TextBox;

class TransformWindow : public ManagedWindow {
    Q_OBJECT

public:
    // Lowers the longest result the window builds (at most the transforms'
    // own limit), so that a test can reach the refusal with short texts.
    void setResultLimit(std::size_t units) noexcept;

protected:
    // A transform from the upper box's text to the lower box's text.
    using TextTransform = std::u16string (*)(std::u16string_view);

    // Fonts both windows use, as their control tables give them.
    static constexpr FontSpec kTitleFont{.points = 24}; // the window's heading
    static constexpr FontSpec kBoxLabelFont{.points = 15}; // "明文：", "暗文：", "凯撒移位法："
    static constexpr FontSpec kBoxFont{.points = 14.25};       // T1, T2 and "移动几位："
    static constexpr FontSpec kCopyFont{.points = 9};          // the tall copy buttons
    static constexpr FontSpec kOptionFont{.points = 10.5};     // O1 and O2
    static constexpr FontSpec kCopyBackFont{.points = 9.75};   // the copy-back button
    static constexpr FontSpec kTransformFont{.points = 11.25}; // the transform buttons

    TransformWindow(WindowManager& manager, WindowId id);

    // The text of T1, or nullopt after showing `emptyMessage` when T1 is empty.
    [[nodiscard]] std::optional<QString> inputOrWarn(const QString& emptyMessage);

    // T2 := transform(T1); an empty T1 shows `emptyMessage` and changes nothing.
    void transformInput(const QString& emptyMessage, TextTransform transform);

    // T2 := T1 rotated by the count in T3 in the direction of O1/O2. Checks T1
    // (with `emptyMessage`), then the count; a refusal changes nothing.
    void rotateInput(const QString& emptyMessage);

    // The rotation itself, checks and all, without the memory guard.
    void rotateChecked(const QString& emptyMessage);

    // T1 := T2, so that transforms can be chained.
    void copyBack();

    // Writes a transform's result into T2, replacing its content.
    void showResult(const std::u16string& result);

    // Shows the warning that a result would not fit in memory; changes nothing.
    void warnTooLarge();

    // True after warning when a result of this many units may not be built.
    [[nodiscard]] bool refuseTooLarge(std::size_t resultUnits);

    // Runs a reaction; memory that runs out anywhere in it ends in the
    // too-large warning, not the program.
    template <class Reaction>
    void guardMemory(Reaction reaction)
    {
        try {
            reaction();
        } catch (const std::bad_alloc&) {
            qCWarning(lcTinkvell) << "memory ran out in a transform: it was refused";
            warnTooLarge();
        }
    }

    TextBox* m_T1 = nullptr;      // upper box: the input
    TextBox* m_T2 = nullptr;      // lower box: the result
    QLineEdit* m_T3 = nullptr;    // rotation count
    QRadioButton* m_O1 = nullptr; // "向前": Forward
    QRadioButton* m_O2 = nullptr; // "向后": Backward, selected at creation

private:
    std::size_t m_resultLimit = transforms::kMaxResultUnits;
};

} // namespace tinkvell::ui
