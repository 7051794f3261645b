// The exchange between the thread that decodes a file and the 听码识别
// window: one request on its way at a time, news merged while the window is
// busy, a decoding thread held back while too much text waits, and a cancel
// that releases it and ends all requests.

#include <atomic>
#include <thread>

#include <QtTest/QTest>

#include "ui/practice/decoding_mailbox.h"

using namespace Qt::StringLiterals;
using namespace tinkvell::ui;

namespace {

DecodingNews textNews(const QString& text, double toneHz = 0)
{
    DecodingNews news;
    news.text = text;
    if (toneHz > 0) {
        news.view = DecodingView();
        news.view->toneHz = toneHz;
    }
    return news;
}

} // namespace

class DecodingMailboxTest final : public QObject {
    Q_OBJECT

private slots:
    void oneRequestAtATimeWithTheNewsMerged();
    void tooMuchTextWaitingHoldsThePosterUntilTaken();
    void cancelReleasesThePosterAndEndsTheRequests();
};

// However many posts come before the window takes them, the window is asked
// once; it then gets all the text in order and the latest view.
void DecodingMailboxTest::oneRequestAtATimeWithTheNewsMerged()
{
    DecodingMailbox mailbox(1000);
    int requests = 0;
    const auto request = [&] { ++requests; };
    DecodingNews start;
    start.started = true;
    QVERIFY(mailbox.post(std::move(start), request));
    for (int i = 0; i < 100; ++i) {
        QVERIFY(mailbox.post(textNews(QString::number(i % 10), 500 + i), request));
    }
    QCOMPARE(requests, 1);
    DecodingNews news = mailbox.take();
    QVERIFY(news.started);
    QCOMPARE(news.text.size(), 100);
    QVERIFY(news.text.startsWith(u"0123456789012"_s));
    QVERIFY(news.view.has_value());
    QCOMPARE(news.view->toneHz, 599.0);
    QCOMPARE(news.end, DecodingEnd::Running);

    DecodingNews last = textNews(u"k"_s);
    last.end = DecodingEnd::Finished;
    QVERIFY(mailbox.post(std::move(last), request));
    QCOMPARE(requests, 2);
    news = mailbox.take();
    QCOMPARE(news.text, u"k"_s);
    QVERIFY(!news.started);
    QCOMPARE(news.end, DecodingEnd::Finished);
}

// A post that leaves more text waiting than the limit returns only once the
// window has taken it: the text between the thread and the window stays bounded.
void DecodingMailboxTest::tooMuchTextWaitingHoldsThePosterUntilTaken()
{
    DecodingMailbox mailbox(10);
    std::atomic<int> requests{0};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        for (int i = 0; i < 3; ++i) {
            if (mailbox.post(textNews(u"0123456789ab"_s), [&] { ++requests; })) {
                ++posted;
            }
        }
    });
    QString received;
    while (received.size() < 36) {
        QTRY_VERIFY_WITH_TIMEOUT(requests > 0, 20000);
        // The poster waits for this take: it cannot have posted again.
        QCOMPARE(posted.load(), received.size() / 12);
        --requests;
        received += mailbox.take().text;
    }
    poster.join();
    QCOMPARE(posted.load(), 3);
    QCOMPARE(received, u"0123456789ab0123456789ab0123456789ab"_s);
}

void DecodingMailboxTest::cancelReleasesThePosterAndEndsTheRequests()
{
    DecodingMailbox mailbox(10);
    std::atomic<int> requests{0};
    std::atomic<bool> result{true};
    std::thread poster(
        [&] { result = mailbox.post(textNews(u"0123456789ab"_s), [&] { ++requests; }); });
    QTRY_VERIFY_WITH_TIMEOUT(requests > 0, 20000);
    mailbox.cancel();
    poster.join();
    QVERIFY(!result);
    QVERIFY(mailbox.cancelled());
    QVERIFY(!mailbox.post(textNews(u"more"_s), [&] { ++requests; }));
    QCOMPARE(requests.load(), 1);
}

QTEST_GUILESS_MAIN(DecodingMailboxTest)
#include "decoding_mailbox_test.moc"
