#include "tests/ui/support/window_checks.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include "tests/ui/support/prompt_responder.h"

namespace tinkvell::test {

namespace {

// The checks proper: Qt Test's macros return from a function returning void.

void checkFixedFrame(const QWidget* window, const QString& caption, QSize inside)
{
    QVERIFY(window != nullptr);
    QCOMPARE(window->windowTitle(), caption);
    QCOMPARE(window->size(), inside);
    QCOMPARE(window->minimumSize(), inside);
    QCOMPARE(window->maximumSize(), inside);

    const Qt::WindowFlags flags = window->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowTitleHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
}

void checkCentredOnScreen(const QWidget* window)
{
    QVERIFY(window != nullptr);
    // Exact centres, so that a window whose free room is odd in both
    // directions may sit half a pixel off in each, and no further.
    const QRectF screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QRectF inside = window->geometry();
    const QPointF offset = inside.center() - screen.center();
    QVERIFY2(qAbs(offset.x()) <= 0.5 && qAbs(offset.y()) <= 0.5,
             qPrintable(QStringLiteral("off centre by %1,%2").arg(offset.x()).arg(offset.y())));
}

void checkControl(const QWidget* window, const QString& name, QRect pixels, const TableFont& font,
                  QWidget*& found)
{
    QVERIFY(window != nullptr);
    auto* widget = window->findChild<QWidget*>(name);
    QVERIFY2(widget != nullptr,
             missingControl(window, "QWidget", name.toLatin1().constData()).constData());
    QCOMPARE(widget->geometry(), pixels);
    if (font.points > 0) {
        QCOMPARE(widget->font().family(), font.family);
        QCOMPARE(widget->font().pointSizeF(), font.points);
        QCOMPARE(widget->font().bold(), font.bold);
    }
    found = widget;
}

} // namespace

bool verifyFixedFrame(const QWidget* window, const QString& caption, QSize inside)
{
    checkFixedFrame(window, caption, inside);
    return !QTest::currentTestFailed();
}

bool verifyCentredOnScreen(const QWidget* window)
{
    checkCentredOnScreen(window);
    return !QTest::currentTestFailed();
}

QWidget* verifiedControl(const QWidget* window, const QString& name, QRect pixels,
                         const TableFont& font)
{
    QWidget* found = nullptr;
    checkControl(window, name, pixels, font, found);
    return QTest::currentTestFailed() ? nullptr : found;
}

bool chooseInFileDialog(QPushButton* button, const QString& path)
{
    bool answered = false;
    int unanswered = 0;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || answered) {
            return;
        }
        if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
            name->setText(path);
        } else {
            dialog->selectFile(path);
        }
        if (dialog->selectedFiles() != QStringList{path} && ++unanswered < 250) {
            return;
        }
        answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    poll.start();
    button->click();
    poll.stop();
    return answered;
}

} // namespace tinkvell::test
