#pragma once

// Owns the program's windows and their lifecycle. A window is created by the
// factory registered for it on its first show(), with its contents at
// creation; hide() keeps it and everything typed into it; close() destroys it,
// so that a later show() starts afresh. When the last created window has been
// closed the manager emits noWindowsLeft(), on which the program ends.

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <typeindex>
#include <vector>

#include <QObject>
#include <QPointer>

#include "ui/framework/window_id.h"

namespace tinkvell::ui {

class ManagedWindow;
class WindowManager;

// Creates one window; the manager takes ownership. May return nullptr when the
// window cannot be made (for example a module that failed to load).
using WindowFactory = std::function<ManagedWindow*(WindowManager&)>;

// The factory for a window class W constructed as W(WindowManager&).
template <class W>
ManagedWindow* makeWindow(WindowManager& manager)
{
    return new W(manager);
}

class WindowManager final : public QObject {
    Q_OBJECT

public:
    explicit WindowManager(QObject* parent = nullptr);
    ~WindowManager() override;

    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    // Sets (or replaces) the factory of a window; windows already created keep living.
    void registerWindow(WindowId id, WindowFactory factory);
    [[nodiscard]] bool isRegistered(WindowId id) const;

    // Creates the window if missing, then makes it visible; a visible window is
    // only raised. Returns the window, or nullptr when it has no factory.
    ManagedWindow* show(WindowId id);

    // Creates the window hidden if missing; an existing window is left as it is.
    // Returns the window, or nullptr when it has no factory.
    ManagedWindow* ensureCreated(WindowId id);

    // Makes a created window invisible; it keeps its contents.
    void hide(WindowId id);

    // Destroys a created window (deferred until control returns to the event
    // loop, so a window may close itself from its own reaction).
    void close(WindowId id);

    // Closes every created window, then emits noWindowsLeft().
    void closeAll();

    // The window, or nullptr when it is not created.
    [[nodiscard]] ManagedWindow* window(WindowId id) const;

    // The window as its own class, or nullptr when it is not created.
    template <class W>
    [[nodiscard]] W* windowAs(WindowId id) const
    {
        return qobject_cast<W*>(window(id));
    }

    [[nodiscard]] bool isVisible(WindowId id) const;

    // Number of created windows, visible or hidden.
    [[nodiscard]] int windowCount() const;

    // The one object of class T (a QObject made with no arguments) that the
    // windows share, made on first use; it lives as long as the manager.
    template <class T>
    [[nodiscard]] T& sharedPart()
    {
        const std::type_index key(typeid(T));
        auto found = m_sharedParts.find(key);
        if (found == m_sharedParts.end()) {
            found = m_sharedParts.emplace(key, std::make_unique<T>()).first;
        }
        return static_cast<T&>(*found->second);
    }

signals:
    // The last created window has been closed (or closeAll() ran).
    void noWindowsLeft();

private:
    // Takes the window out of the set of created windows and schedules its destruction.
    bool retire(WindowId id);

    std::array<WindowFactory, kAllWindows.size()> m_factories;
    std::array<QPointer<ManagedWindow>, kAllWindows.size()> m_windows;
    std::vector<QPointer<ManagedWindow>> m_retired;
    std::map<std::type_index, std::unique_ptr<QObject>> m_sharedParts;
};

} // namespace tinkvell::ui
