#pragma once

// The panel driver: a Qt generic plugin that the side-panel safety test loads
// into the unchanged program through Qt's own variables
//
//   QT_PLUGIN_PATH=<directory holding generic/>
//   QT_QPA_GENERIC_PLUGINS='tinkvellpanel:page=file:///tmp/p.html;report=/tmp/r.txt'
//
// Inside the program it does what a user does: accepts the usage notice,
// opens the translation window from the main menu and presses
// "中英文翻译不会？去百度翻译吧--》". When the panel appears it points the
// panel's timer at the given page (before the timer's first tick) and waits
// until the page has loaded and the panel has been drawn again; when a
// message box appears instead it notes the text and dismisses it. Then it
// closes the main menu and answers Yes, so that the program ends by its own
// road.
//
// Report, one "key=value" per line, UTF-8, written as the steps happen:
//   message=<text of a message box>
//   loaded=<true|false>         (the panel's first page load finished)
//   title=<the page's title>
//   painted=true                (the panel was drawn after the load)
//   closing=true                (the driver is ending the program)

#include <QGenericPlugin>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QWidget;

namespace tinkvell::panel_driver {

struct DriverOptions final {
    QString page;       // the address the panel loads
    QString reportPath; // where the report goes
};

// The options, written "key=value;key=value": page, report.
[[nodiscard]] DriverOptions parseOptions(const QString& optionText);

class PanelDriver final : public QObject {
    Q_OBJECT

public:
    explicit PanelDriver(DriverOptions options, QObject* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void panelLoaded(bool ok);

private:
    enum class Step { Notice, Menu, Translation, Panel, Closing };

    void poll();
    void note(const QByteArray& line);
    // Presses a button of a visible window from the event loop; false when not there yet.
    bool pressLater(const char* window, const char* button);
    void close();

    DriverOptions m_options;
    Step m_step = Step::Notice;
    QPointer<QWidget> m_view;
    QTimer m_poll;
};

class PanelDriverPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "panel_driver.json")

public:
    QObject* create(const QString& key, const QString& optionText) override;
};

} // namespace tinkvell::panel_driver
