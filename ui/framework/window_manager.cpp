#include "ui/framework/window_manager.h"

#include <algorithm>
#include <utility>

#include "ui/framework/managed_window.h"
#include "ui/framework/resources.h"

namespace tinkvell::ui {

WindowManager::WindowManager(QObject* parent) : QObject(parent) { ensureResources(); }

WindowManager::~WindowManager()
{
    for (auto& window : m_windows) {
        delete window.data();
    }
    for (auto& window : m_retired) {
        delete window.data();
    }
}

void WindowManager::registerWindow(WindowId id, WindowFactory factory)
{
    m_factories[windowIndex(id)] = std::move(factory);
}

bool WindowManager::isRegistered(WindowId id) const
{
    return static_cast<bool>(m_factories[windowIndex(id)]);
}

ManagedWindow* WindowManager::show(WindowId id)
{
    ManagedWindow* window = ensureCreated(id);
    if (window == nullptr) {
        return nullptr;
    }
    if (window->isVisible()) {
        window->raise();
    } else {
        window->show();
    }
    window->activateWindow();
    return window;
}

ManagedWindow* WindowManager::ensureCreated(WindowId id)
{
    auto& slot = m_windows[windowIndex(id)];
    if (slot) {
        return slot;
    }
    const auto& factory = m_factories[windowIndex(id)];
    if (!factory) {
        return nullptr;
    }
    ManagedWindow* window = factory(*this);
    if (window == nullptr) {
        return nullptr;
    }
    Q_ASSERT(window->windowId() == id);
    slot = window;
    return window;
}

void WindowManager::hide(WindowId id)
{
    if (ManagedWindow* window = this->window(id)) {
        window->hide();
    }
}

void WindowManager::close(WindowId id)
{
    if (retire(id) && windowCount() == 0) {
        emit noWindowsLeft();
    }
}

void WindowManager::closeAll()
{
    for (WindowId id : kAllWindows) {
        retire(id);
    }
    emit noWindowsLeft();
}

ManagedWindow* WindowManager::window(WindowId id) const { return m_windows[windowIndex(id)]; }

bool WindowManager::isVisible(WindowId id) const
{
    const ManagedWindow* window = this->window(id);
    return window != nullptr && window->isVisible();
}

int WindowManager::windowCount() const
{
    return static_cast<int>(std::count_if(m_windows.begin(), m_windows.end(),
                                          [](const auto& window) { return !window.isNull(); }));
}

bool WindowManager::retire(WindowId id)
{
    auto& slot = m_windows[windowIndex(id)];
    if (!slot) {
        return false;
    }
    ManagedWindow* window = std::exchange(slot, nullptr);
    window->hide();
    window->deleteLater();
    std::erase_if(m_retired, [](const auto& retired) { return retired.isNull(); });
    m_retired.emplace_back(window);
    return true;
}

} // namespace tinkvell::ui
