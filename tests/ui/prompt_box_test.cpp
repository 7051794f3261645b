// The two kinds of PromptBox as the user sees them, with Qt's Chinese translation loaded.

#include <algorithm>

#include <QApplication>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"
#include "ui/framework/app_setup.h"
#include "ui/widgets/prompt_box.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using tinkvell::test::PromptResponder;
using tinkvell::test::ShownPrompt;

using Buttons = QList<QMessageBox::StandardButton>;
Q_DECLARE_METATYPE(QMessageBox::Icon)
Q_DECLARE_METATYPE(QMessageBox::StandardButton)

class PromptBoxTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void showsItsKind_data();
    void showsItsKind();
    void responderCountsBoxesBeyondItsAnswers();
};

void PromptBoxTest::initTestCase()
{
    QVERIFY2(installQtTranslation(*qApp), "qtbase_zh_CN.qm not found (qt6-translations-l10n)");
}

void PromptBoxTest::showsItsKind_data()
{
    QTest::addColumn<bool>("isQuestion");
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<Buttons>("buttons");
    QTest::addColumn<QStringList>("buttonTexts");
    QTest::addColumn<QMessageBox::StandardButton>("defaultButton");
    QTest::addColumn<bool>("result");

    const Buttons okCancel{QMessageBox::Ok, QMessageBox::Cancel};
    const Buttons yesNo{QMessageBox::Yes, QMessageBox::No};
    const QStringList okCancelTexts{u"确定"_s, u"取消"_s};
    // Yes and No carry their keyboard accelerators, shown as "是(Y)" and "否(N)".
    const QStringList yesNoTexts{u"是(&Y)"_s, u"否(&N)"_s};

    QTest::newRow("warning, OK") << false << QMessageBox::Ok << QMessageBox::Warning << okCancel
                                 << okCancelTexts << QMessageBox::Ok << false;
    QTest::newRow("warning, Cancel") << false << QMessageBox::Cancel << QMessageBox::Warning
                                     << okCancel << okCancelTexts << QMessageBox::Ok << false;
    QTest::newRow("question, Yes") << true << QMessageBox::Yes << QMessageBox::Question << yesNo
                                   << yesNoTexts << QMessageBox::Yes << true;
    QTest::newRow("question, No") << true << QMessageBox::No << QMessageBox::Question << yesNo
                                  << yesNoTexts << QMessageBox::Yes << false;
}

void PromptBoxTest::showsItsKind()
{
    QFETCH(bool, isQuestion);
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(Buttons, buttons);
    QFETCH(QStringList, buttonTexts);
    QFETCH(QMessageBox::StandardButton, defaultButton);
    QFETCH(bool, result);

    QWidget parent;
    parent.show();
    const QString text = u"请输入!"_s;
    PromptResponder responder({answer});
    bool answeredYes = false;
    if (isQuestion) {
        answeredYes = PromptBox::question(&parent, text);
    } else {
        PromptBox::warning(&parent, text);
    }

    QCOMPARE(responder.shown().size(), 1);
    const ShownPrompt& box = responder.shown().front();
    QCOMPARE(box.title, u"提示"_s);
    QCOMPARE(box.text, text);
    QCOMPARE(box.icon, icon);
    QCOMPARE(box.defaultButton, defaultButton);
    QCOMPARE(box.modality, Qt::ApplicationModal);
    QCOMPARE(box.answeredWith, answer);

    // The buttons as a set, each with its displayed text.
    QCOMPARE(box.buttons.size(), buttons.size());
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const qsizetype at = box.buttons.indexOf(buttons.at(i));
        QVERIFY2(at >= 0, qPrintable(buttonTexts.at(i) + u" button missing"_s));
        QCOMPARE(box.buttonTexts.at(at), buttonTexts.at(i));
    }
    QCOMPARE(answeredYes, result);
}

void PromptBoxTest::responderCountsBoxesBeyondItsAnswers()
{
    QWidget parent;
    parent.show();
    PromptResponder responder({QMessageBox::Cancel});
    PromptBox::warning(&parent, u"first"_s);
    PromptBox::warning(&parent, u"second"_s);
    QCOMPARE(responder.texts(), (QStringList{u"first"_s, u"second"_s}));
    QCOMPARE(responder.unexpected(), 1);
    QCOMPARE(responder.shown().back().answeredWith, QMessageBox::Cancel);
}

QTEST_MAIN(PromptBoxTest)
#include "prompt_box_test.moc"
