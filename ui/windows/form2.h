#pragma once

// The translation window "翻译区": a Morse box and a plain-text box, the three
// symbol strings, the two conversions between the boxes, a copy button for
// each box and buttons that open the other windows. It stays at one fixed
// place on the screen and keeps everything typed into it while hidden.

#include "codec/extended_codec.h"
#include "ui/framework/managed_window.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace tinkvell::ui {

class KitButton;
class SoundStrip;
struct SoundSettings;
class TextBox;

class Form2 final : public ManagedWindow {
    Q_OBJECT

public:
    explicit Form2(WindowManager& manager);

    // Puts a text into the plain-text box "明文".
    void setPlainText(const QString& text);

    // Shows the translation window and puts a text into its plain-text box:
    // the one way other windows hand it text ("送到翻译界面").
    static void showWithPlainText(WindowManager& manager, const QString& text);

    // The sound settings chosen in this window, for the sending practice's sidetone.
    [[nodiscard]] const SoundSettings& soundSettings() const;

private:
    // "明文转电码": the plain text of T2 as Morse code into T1.
    void encodePlainText();
    // "电码转明文": the Morse code of T1 as plain text into T2.
    void decodeMorseText();

    // The conversion options as the two check boxes are set.
    [[nodiscard]] codec::CodecOptions codecOptions() const;

    QLabel* m_Label1 = nullptr;
    TextBox* m_T1 = nullptr;
    KitButton* m_jcbutton3 = nullptr;
    QLabel* m_Label2 = nullptr;
    TextBox* m_T2 = nullptr;
    KitButton* m_jcbutton4 = nullptr;
    KitButton* m_jcbutton1 = nullptr;
    KitButton* m_jcbutton2 = nullptr;
    QLabel* m_Label4 = nullptr;
    QLineEdit* m_T3 = nullptr;
    QLabel* m_Label5 = nullptr;
    QLineEdit* m_T4 = nullptr;
    QLabel* m_Label3 = nullptr;
    QLineEdit* m_T5 = nullptr;
    KitButton* m_jcbutton10 = nullptr; // the side panel's toggle; its tag is the panel's state
    KitButton* m_jcbutton5 = nullptr;
    KitButton* m_jcbutton6 = nullptr;
    KitButton* m_jcbutton7 = nullptr;
    KitButton* m_jcbutton8 = nullptr;
    KitButton* m_jcbutton9 = nullptr;
    QCheckBox* m_Check1 = nullptr;      // "扩展字符": the extended characters
    QCheckBox* m_Check2 = nullptr;      // "中文电码": the Chinese telegraph code
    SoundStrip* m_soundStrip = nullptr; // play, speed, sound settings, export
};

} // namespace tinkvell::ui
