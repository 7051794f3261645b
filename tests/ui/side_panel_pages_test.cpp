// What the side panel's web view shows: only the translation page's own site
// (links, scripts, redirects, new windows and frames that lead elsewhere are
// refused), and a Chinese page with a retry link where a page of the site
// cannot be loaded. The pages come from a small HTTP server on the loopback
// address or from local files; "127.0.0.1" is the translation page's host and
// "localhost" stands for every other site.

#include <memory>

#include <QDir>
#include <QFile>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest/QTest>

#include "ui/web_view/plugin/navigation_rule.h"
#include "ui/web_view/web_view_loader.h"
#include "ui/web_view/web_view_module.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;
using namespace tinkvell::web_view;

namespace {

// Waits for the web engine: its first start and each page load run in other processes.
constexpr int kLoadTimeoutMs = 60000;

// Title the view is expected to show instead of a page that cannot be loaded. Two tests poll
// m_view->title() until it appears.
const QString kUnreachableTitle = u"无法打开翻译页面"_s;

// A web server on 127.0.0.1 with a few fixed pages; it notes every request as "host path".
class PageServer final : public QObject {
public:
    // Connections are wired here, but start() must still succeed before url() is usable, because
    // port() is zero until the server listens.
    PageServer() { connect(&m_server, &QTcpServer::newConnection, this, &PageServer::accept); }

    // Binds an ephemeral port on the IPv4 loopback. A false result is turned into a failed setup
    // by initTestCase.
    bool start() { return m_server.listen(QHostAddress::LocalHost); }
    [[nodiscard]] quint16 port() const { return m_server.serverPort(); }
    [[nodiscard]] QUrl url(const QString& host, const QString& path) const
    {
        return QUrl(u"http://%1:%2%3"_s.arg(host).arg(port()).arg(path));
    }
    [[nodiscard]] const QStringList& requests() const noexcept { return m_requests; }
    // Only the text after the space is compared, so a request counts whichever host name it used.
    // The match is exact, so "/other.html?q=x" must be asked for separately.
    [[nodiscard]] bool requested(const QString& path) const
    {
        for (const QString& request : m_requests) {
            if (request.endsWith(u' ' + path)) {
                return true;
            }
        }
        return false;
    }

private:
    // Drains every pending connection on each signal. A socket deletes itself once either side
    // disconnects.
    void accept()
    {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { answer(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    }

    // Runs on every readyRead. Bytes are collected per socket until the blank line ending the
    // headers arrives, and only then is one response written. Any request body is ignored.
    void answer(QTcpSocket* socket)
    {
        QByteArray& buffer = m_buffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        // Splitting on '\n' leaves a '\r' on each line, which trimmed() removes. "GET /home.html
        // HTTP/1.1" yields the path "/home.html". A request line without a space gives an empty
        // path, which falls through to the 404 branch.
        const QList<QByteArray> lines = buffer.split('\n');
        const QList<QByteArray> first = lines.front().trimmed().split(' ');
        const QString path = first.size() > 1 ? QString::fromLatin1(first[1]) : QString();
        QString host;
        for (const QByteArray& line : lines) {
            if (line.toLower().startsWith("host:")) {
                host = QString::fromLatin1(line.mid(5).trimmed());
            }
        }
        m_requests.append(host + u' ' + path);
        // The buffer is dropped once the request is answered. Any later bytes on the same socket
        // would start a fresh entry.
        m_buffers.remove(socket);

        QByteArray status = "200 OK";
        QByteArray headers = "Content-Type: text/html; charset=utf-8\r\n";
        QByteArray body;
        // The redirect starts on the site but points off it, to the localhost page, so the view
        // must refuse the target before fetching it.
        if (path == u"/redirect") {
            status = "302 Found";
            headers += "Location: " + url(u"localhost"_s, u"/other.html"_s).toEncoded() + "\r\n";
        } else if (path == u"/home.html") {
            body = homePage();
        } else if (path == u"/second.html" || path == u"/other.html") {
            const QByteArray title = path == u"/second.html" ? "second" : "other";
            body = "<!doctype html><title>" + title + "</title><p>" + title;
        } else {
            status = "404 Not Found";
            body = "<!doctype html><title>missing</title>";
        }
        // Content-Length together with "Connection: close" marks the response as complete. The
        // disconnect that follows triggers the socket's deleteLater.
        socket->write("HTTP/1.1 " + status + "\r\n" + headers + "Content-Length: " +
                      QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        socket->disconnectFromHost();
    }

    // Offers each way off the site that the tests try: a plain link and a _blank link to
    // localhost, and a GET form to localhost that would append "?q=x". It also has a relative
    // link, "/second.html", that stays on 127.0.0.1.
    [[nodiscard]] QByteArray homePage() const
    {
        const QByteArray other = url(u"localhost"_s, u"/other.html"_s).toEncoded();
        return "<!doctype html><html><head><meta charset=\"utf-8\"><title>home</title></head>"
               "<body><a id=\"out\" href=\"" +
               other + "\">out</a> <a id=\"outblank\" target=\"_blank\" href=\"" + other +
               "\">out</a> <a id=\"in\" href=\"/second.html\">in</a>"
               "<form id=\"form\" method=\"get\" action=\"" +
               other + "\"><input name=\"q\" value=\"x\"></form></body></html>";
    }

    QTcpServer m_server;
    // Unfinished request bytes per open socket, keyed by pointer.
    QHash<QTcpSocket*, QByteArray> m_buffers;
    // Every answered request, in arrival order. It is never cleared, so it spans all tests.
    QStringList m_requests;
};

} // namespace

// The module and server are set up once in initTestCase and shared across tests. Each test gets a
// new holder widget and view.
class SidePanelPagesTest final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void addressesOfTheSite_data();
    void addressesOfTheSite();
    void pagesOffTheSiteAreRefused_data();
    void pagesOffTheSiteAreRefused();
    void unreachablePageIsExplainedAndRetried();
    void refusedServerIsExplained();

private:
    // A new view showing `address` as the translation page.
    QWebEngineView* openView(const QUrl& address);
    // Runs a script in the view's page.
    void run(const QString& script);

    WebViewModule* m_module = nullptr;
    PageServer m_server;
    // Owns the widget the view is created in. cleanup() resets it, so no page state carries into
    // the next test.
    std::unique_ptr<QWidget> m_holder;
    // Borrowed pointer to the current test's view, cleared before the holder goes away.
    QWebEngineView* m_view = nullptr;
};

void SidePanelPagesTest::initTestCase()
{
    // The engine must reach the loopback server directly, whatever the machine's proxy.
    QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
    // A null module fails setup, and the message names the path that was tried.
    m_module = loadWebViewModule();
    QVERIFY2(m_module != nullptr, qPrintable(webViewModulePath()));
    QVERIFY(m_module->canStart());
    QVERIFY(m_server.start());
}

void SidePanelPagesTest::init() { m_holder = std::make_unique<QWidget>(); }

void SidePanelPagesTest::cleanup()
{
    // Cleared first so nothing keeps a pointer into the widget tree that the reset destroys.
    m_view = nullptr;
    m_holder.reset();
}

QWebEngineView* SidePanelPagesTest::openView(const QUrl& address)
{
    // Null when creation fails or the widget is not a QWebEngineView. Every caller QVERIFYs the
    // result.
    m_view = qobject_cast<QWebEngineView*>(m_module->createView(m_holder.get()));
    if (m_view != nullptr) {
        m_holder->resize(600, 500);
        m_view->resize(600, 500);
        m_holder->show();
        // Loaded through the module rather than setUrl, so this address becomes the translation
        // page that later navigations are judged against.
        m_module->navigate(m_view, address);
    }
    return m_view;
}

// runJavaScript is asynchronous and its result is ignored. Callers poll for the script's effects.
void SidePanelPagesTest::run(const QString& script) { m_view->page()->runJavaScript(script); }

// Each row gives a home address, a target, and whether the target may be loaded as the page itself
// (asPage) or inside a frame of it (asFrame). For example, another port on the same host passes
// only as a frame.
void SidePanelPagesTest::addressesOfTheSite_data()
{
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("asPage");
    QTest::addColumn<bool>("asFrame");

    const QString fanyi = u"https://fanyi.baidu.com/"_s;
    QTest::newRow("same page") << fanyi << fanyi << true << true;
    QTest::newRow("path on the host")
        << fanyi << u"https://fanyi.baidu.com/mtpe?x=1#y"_s << true << true;
    QTest::newRow("host in capitals") << fanyi << u"https://FANYI.Baidu.com/"_s << true << true;
    QTest::newRow("explicit default port")
        << fanyi << u"https://fanyi.baidu.com:443/"_s << true << true;
    QTest::newRow("other port") << fanyi << u"https://fanyi.baidu.com:8443/"_s << false << true;
    QTest::newRow("plain http") << fanyi << u"http://fanyi.baidu.com/"_s << false << false;
    QTest::newRow("sibling host") << fanyi << u"https://www.baidu.com/s?wd=x"_s << false << true;
    QTest::newRow("parent domain") << fanyi << u"https://baidu.com/"_s << false << true;
    QTest::newRow("look-alike suffix")
        << fanyi << u"https://fanyi.baidu.com.example.org/"_s << false << false;
    QTest::newRow("look-alike name") << fanyi << u"https://evilbaidu.com/"_s << false << false;
    QTest::newRow("host in the query")
        << fanyi << u"https://example.org/?fanyi.baidu.com"_s << false << false;
    QTest::newRow("user part") << fanyi << u"https://fanyi.baidu.com@example.org/"_s << false
                               << false;
    QTest::newRow("other site") << fanyi << u"https://example.org/"_s << false << false;
    QTest::newRow("local file") << fanyi << u"file:///etc/passwd"_s << false << false;
    QTest::newRow("about:blank") << fanyi << u"about:blank"_s << false << true;
    QTest::newRow("data") << fanyi << u"data:text/html,<p>x"_s << false << true;
    QTest::newRow("javascript") << fanyi << u"javascript:alert(1)"_s << false << false;
    QTest::newRow("mail") << fanyi << u"mailto:a@baidu.com"_s << false << false;
    // Moving from http to https on the same host and port counts as the same site. The reverse,
    // the "plain http" row, is refused both ways.
    QTest::newRow("http page, https upgrade")
        << u"http://127.0.0.1:8080/"_s << u"https://127.0.0.1:8080/a"_s << true << true;
    QTest::newRow("address, other name")
        << u"http://127.0.0.1:8080/"_s << u"http://localhost:8080/"_s << false << false;
    QTest::newRow("address, other port")
        << u"http://127.0.0.1:8080/"_s << u"http://127.0.0.1:8081/"_s << false << false;
    // "0.0.1", the address with its first label dropped, is not treated as a parent domain.
    QTest::newRow("address has no parent domain")
        << u"http://127.0.0.1:8080/"_s << u"http://0.0.1/"_s << false << false;
    QTest::newRow("two-label host has no siblings")
        << u"https://example.org/"_s << u"https://www.org/"_s << false << false;
    QTest::newRow("local file beside a local page")
        << u"file:///tmp/pages/first.html"_s << u"file:///tmp/pages/second.html"_s << true << true;
}

void SidePanelPagesTest::addressesOfTheSite()
{
    QFETCH(QString, home);
    QFETCH(QString, target);
    QFETCH(bool, asPage);
    QFETCH(bool, asFrame);
    // The rules are called directly, so no view or engine is needed for these rows.
    QCOMPARE(pageAllowed(QUrl(home), QUrl(target)), asPage);
    QCOMPARE(frameAllowed(QUrl(home), QUrl(target)), asFrame);
}

void SidePanelPagesTest::pagesOffTheSiteAreRefused_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<bool>("staysHome"); // the view still shows the home page afterwards
    QTest::newRow("link") << u"document.getElementById('out').click()"_s << true;
    QTest::newRow("link to a new window")
        << u"document.getElementById('outblank').click()"_s << true;
    // A %1 in a script is replaced by the localhost page's address before the script runs.
    QTest::newRow("script sets the address") << u"location.href = '%1'"_s << true;
    QTest::newRow("script opens a window") << u"window.open('%1')"_s << true;
    QTest::newRow("form") << u"document.getElementById('form').submit()"_s << true;
    QTest::newRow("frame")
        << u"var f = document.createElement('iframe'); f.src = '%1'; document.body.appendChild(f)"_s
        << true;
    // The step to /redirect is itself on the site, so only the refusal of the redirect's target is
    // checked, not the view's address.
    QTest::newRow("redirect off the site") << u"location.href = '/redirect'"_s << false;
}

void SidePanelPagesTest::pagesOffTheSiteAreRefused()
{
    QFETCH(QString, script);
    QFETCH(bool, staysHome);
    const QUrl home = m_server.url(u"127.0.0.1"_s, u"/home.html"_s);
    const QUrl other = m_server.url(u"localhost"_s, u"/other.html"_s);
    QVERIFY(openView(home) != nullptr);
    // Waits for home to finish loading before spying, so the refusal is caused by the script
    // alone.
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"home"_s, kLoadTimeoutMs);

    // A string-based SIGNAL is used because navigationRefused is not part of QWebEngineView's API.
    QSignalSpy refused(m_view, SIGNAL(navigationRefused(QUrl)));
    run(script.contains(u"%1"_s) ? script.arg(other.toString()) : script);
    QTRY_VERIFY_WITH_TIMEOUT(!refused.isEmpty(), kLoadTimeoutMs);
    // The query is removed so the form's "other.html?q=x" compares equal to the plain address.
    QCOMPARE(refused.front().front().toUrl().adjusted(QUrl::RemoveQuery), other);
    // The server log proves the refused page was never fetched. On failure, every request is
    // listed.
    QVERIFY2(!m_server.requested(u"/other.html"_s) && !m_server.requested(u"/other.html?q=x"_s),
             qPrintable(m_server.requests().join(u", "_s)));
    if (staysHome) {
        QCOMPARE(m_view->url(), home);
        QCOMPARE(m_view->title(), u"home"_s);
    }

    // Links on the site still work, in the view and in a new window.
    run(u"document.getElementById('in').click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"second"_s, kLoadTimeoutMs);
    // Returns to home with setUrl for the second check.
    m_view->setUrl(home);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"home"_s, kLoadTimeoutMs);
    run(u"window.open('/second.html')"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"second"_s, kLoadTimeoutMs);
    // A window opened to a page on the site ends up in this same view, as the URL shows.
    QCOMPARE(m_view->url(), m_server.url(u"127.0.0.1"_s, u"/second.html"_s));
}

void SidePanelPagesTest::unreachablePageIsExplainedAndRetried()
{
    // The directory starts empty, so translate.html does not exist yet and loading it fails.
    QTemporaryDir pages;
    QVERIFY(pages.isValid());
    const QString file = pages.filePath(u"translate.html"_s);
    QVERIFY(openView(QUrl::fromLocalFile(file)) != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), kUnreachableTitle, kLoadTimeoutMs);

    QString text;
    // The callback runs later. The text stays empty until then, which is why it is polled below.
    m_view->page()->toPlainText([&text](const QString& plain) { text = plain; });
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), kLoadTimeoutMs);
    QVERIFY2(text.contains(u"无法访问"_s) && text.contains(u"重试"_s), qPrintable(text));

    // The page comes back; the retry link loads it.
    QFile page(file);
    // Creating the file makes the original address loadable. The error page's element with id
    // "retry" is then clicked to reload it.
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("<!doctype html><title>back</title><p>back");
    page.close();
    run(u"document.getElementById('retry').click()"_s);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), u"back"_s, kLoadTimeoutMs);
}

void SidePanelPagesTest::refusedServerIsExplained()
{
    // A port where nothing listens any more: the connection is refused.
    QTcpServer closed;
    // Listening and then closing picks a port that was just free, so connecting to it is refused
    // rather than left waiting.
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    QVERIFY(openView(QUrl(u"http://127.0.0.1:%1/"_s.arg(port))) != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(m_view->title(), kUnreachableTitle, kLoadTimeoutMs);
}

QTEST_MAIN(SidePanelPagesTest)
#include "side_panel_pages_test.moc"
