// The exchange between the thread that decodes a file and the 听码识别
// window: one request on its way at a time, news merged while the window is
// busy, a decoding thread held back while too much text waits, and a cancel
// that releases it and ends all requests; waterfall rows kept in order up to
// a limit, the latest band, and the user's settings the other way.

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
    void waterfallRowsAndBandMergeAndSettingsGoBack();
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

// Rows of the waterfall come in order, the oldest dropped past the limit;
// the band is the latest posted; settings left by the window are taken once.
void DecodingMailboxTest::waterfallRowsAndBandMergeAndSettingsGoBack()
{
    DecodingMailbox mailbox(1000);
    const auto request = [] {};
    const int posts = static_cast<int>(kWaitingWaterfallRows) + 10;
    for (int i = 0; i < posts; ++i) {
        DecodingNews news;
        news.waterfall.push_back({static_cast<float>(i)});
        if (i == 3 || i == 5) {
            news.band = std::vector<tinkvell::decoder::BandSignal>(static_cast<std::size_t>(i));
        }
        QVERIFY(mailbox.post(std::move(news), request));
    }
    DecodingNews news = mailbox.take();
    QCOMPARE(news.waterfall.size(), kWaitingWaterfallRows);
    QCOMPARE(news.waterfall.front().front(), 10.0F);
    QCOMPARE(news.waterfall.back().front(), static_cast<float>(posts - 1));
    QVERIFY(news.band.has_value());
    QCOMPARE(news.band->size(), std::size_t{5});
    QVERIFY(mailbox.take().waterfall.empty());

    QVERIFY(!mailbox.takeSettings().has_value());
    DecodingSettings settings;
    settings.controls.pickedHz = 800;
    mailbox.setSettings(settings);
    settings.readBand = true;
    mailbox.setSettings(settings);
    const std::optional<DecodingSettings> taken = mailbox.takeSettings();
    QVERIFY(taken.has_value());
    QCOMPARE(*taken, settings);
    QVERIFY(!mailbox.takeSettings().has_value());
}

QTEST_GUILESS_MAIN(DecodingMailboxTest)
#include "decoding_mailbox_test.moc"
