#include "tests/ui/panel_driver/panel_driver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>

namespace tinkvell::panel_driver {

namespace {

// How often the driver looks for the next window or box.
constexpr int kPollMs = 20;
// Time the panel's view gets after its load to draw the page before it is drawn again.
constexpr int kSettleMs = 500;

// Qt hands over the plugin's option text as Latin-1; the bytes are really UTF-8.
QString fromOptionBytes(const QString& optionText)
{
    for (const QChar c : optionText) {
        if (c.unicode() > 0xFF) {
            return optionText;
        }
    }
    return QString::fromUtf8(optionText.toLatin1());
}

// The visible top-level window with the object name, or nullptr.
QWidget* visibleWindow(const char* name)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->objectName() == QLatin1StringView(name)) {
            return widget;
        }
    }
    return nullptr;
}

} // namespace

DriverOptions parseOptions(const QString& optionText)
{
    DriverOptions options;
    for (const QString& item : fromOptionBytes(optionText).split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        const QString key = item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        if (key == u"page") {
            options.page = value;
        } else if (key == u"report") {
            options.reportPath = value;
        }
    }
    return options;
}

PanelDriver::PanelDriver(DriverOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options))
{
    QCoreApplication::instance()->installEventFilter(this);
    connect(&m_poll, &QTimer::timeout, this, &PanelDriver::poll);
    m_poll.start(kPollMs);
}

void PanelDriver::note(const QByteArray& line)
{
    QFile file(m_options.reportPath);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        file.write(line + '\n');
    }
}

bool PanelDriver::pressLater(const char* window, const char* button)
{
    QWidget* shown = visibleWindow(window);
    auto* target =
        shown != nullptr ? shown->findChild<QAbstractButton*>(QLatin1StringView(button)) : nullptr;
    if (target == nullptr) {
        return false;
    }
    QMetaObject::invokeMethod(target, &QAbstractButton::click, Qt::QueuedConnection);
    return true;
}

bool PanelDriver::eventFilter(QObject* watched, QEvent* event)
{
    // The panel is shown inside the press, before its timer's first tick.
    if (event->type() == QEvent::Show && m_step == Step::Panel && m_view == nullptr &&
        watched->objectName() == u"Form9") {
        auto* timer = watched->findChild<QTimer*>(QStringLiteral("Timer1"));
        m_view = watched->findChild<QWidget*>(QStringLiteral("WebBrowser1"));
        if (timer != nullptr && m_view != nullptr) {
            timer->setProperty("Tag", m_options.page);
            connect(m_view, SIGNAL(loadFinished(bool)), this, SLOT(panelLoaded(bool)));
        }
    }
    return false;
}

void PanelDriver::poll()
{
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        if (m_step == Step::Closing) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes)) {
                QMetaObject::invokeMethod(yes, &QAbstractButton::click, Qt::QueuedConnection);
            }
            return;
        }
        note("message=" + box->text().toUtf8());
        QAbstractButton* answer = box->defaultButton();
        QMetaObject::invokeMethod(answer, &QAbstractButton::click, Qt::QueuedConnection);
        if (m_step == Step::Panel && m_view == nullptr) {
            close();
        }
        return;
    }
    switch (m_step) {
    case Step::Notice:
        if (pressLater("Form1", "jcbutton1")) {
            m_step = Step::Menu;
        }
        break;
    case Step::Menu:
        if (pressLater("Form6", "jcbutton2")) {
            m_step = Step::Translation;
        }
        break;
    case Step::Translation:
        if (pressLater("Form2", "jcbutton10")) {
            m_step = Step::Panel;
        }
        break;
    case Step::Panel:
    case Step::Closing:
        break;
    }
}

void PanelDriver::panelLoaded(bool ok)
{
    disconnect(m_view, SIGNAL(loadFinished(bool)), this, SLOT(panelLoaded(bool)));
    note(QByteArray("loaded=") + (ok ? "true" : "false"));
    note("title=" + m_view->property("title").toString().toUtf8());
    QTimer::singleShot(kSettleMs, this, [this] {
        if (QWidget* panel = visibleWindow("Form9")) {
            panel->repaint();
            note("painted=true");
        }
        close();
    });
}

void PanelDriver::close()
{
    m_step = Step::Closing;
    note("closing=true");
    // The main menu's title-bar close; the poll answers its question with Yes.
    QTimer::singleShot(0, this, [] {
        if (QWidget* menu = visibleWindow("Form6")) {
            menu->close();
        }
    });
}

QObject* PanelDriverPlugin::create(const QString& key, const QString& optionText)
{
    if (key.compare(u"tinkvellpanel", Qt::CaseInsensitive) != 0) {
        return nullptr;
    }
    return new PanelDriver(parseOptions(optionText));
}

} // namespace tinkvell::panel_driver
