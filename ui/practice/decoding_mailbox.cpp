#include "ui/practice/decoding_mailbox.h"

#include <cstddef>
#include <utility>

namespace tinkvell::ui {

bool DecodingMailbox::post(DecodingNews news, const std::function<void()>& request)
{
    std::unique_lock lock(m_mutex);
    if (m_cancelled) {
        return false;
    }
    m_news.started = m_news.started || news.started;
    m_news.text += news.text;
    if (news.view) {
        m_news.view = std::move(news.view);
    }
    for (auto& row : news.waterfall) {
        m_news.waterfall.push_back(std::move(row));
    }
    if (m_news.waterfall.size() > kWaitingWaterfallRows) {
        m_news.waterfall.erase(m_news.waterfall.begin(),
                               m_news.waterfall.end() -
                                   static_cast<std::ptrdiff_t>(kWaitingWaterfallRows));
    }
    if (news.band) {
        m_news.band = std::move(news.band);
    }
    if (news.end != DecodingEnd::Running) {
        m_news.end = news.end;
        m_news.refusal = std::move(news.refusal);
    }
    if (!m_requested) {
        m_requested = true;
        request();
    }
    m_taken.wait(lock, [this] { return m_cancelled || m_news.text.size() <= m_textLimit; });
    return !m_cancelled;
}

DecodingNews DecodingMailbox::take()
{
    DecodingNews news;
    {
        const std::lock_guard lock(m_mutex);
        news = std::exchange(m_news, {});
        m_requested = false;
    }
    m_taken.notify_all();
    return news;
}

void DecodingMailbox::cancel()
{
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_taken.notify_all();
}

void DecodingMailbox::setSettings(const DecodingSettings& settings)
{
    const std::lock_guard lock(m_mutex);
    m_settings = settings;
}

std::optional<DecodingSettings> DecodingMailbox::takeSettings()
{
    const std::lock_guard lock(m_mutex);
    return std::exchange(m_settings, std::nullopt);
}

bool DecodingMailbox::cancelled() const
{
    const std::lock_guard lock(m_mutex);
    return m_cancelled;
}

} // namespace tinkvell::ui
