/*
 * Keeps windows as plain fields in memory, so that code written for a window system runs without a
 * display. Each window enters itself in the system's list when built and leaves it when destroyed,
 * so the system must outlive its windows. Focus is one label held by the system, not a flag in
 * each window. Showing and hiding go out through `report`, moves and resizes of a visible window
 * through the observer.
 */
#include "desktop/memory/memory_windows.h"

#include <algorithm>
#include <utility>

namespace tavix::desktop {

MemoryWindow::MemoryWindow(MemoryWindows& system, WindowOptions made_with)
    : options(std::move(made_with))
    , m_system(system)
    , m_bounds{{}, options.size}
{
    m_system.m_windows.push_back(this);
    m_system.report("created", *this);
}

MemoryWindow::~MemoryWindow()
{
    // Off the list before the report, so that a listener asking for `labels` no longer finds this
    // window.
    std::erase(m_system.m_windows, this);
    m_system.report("destroyed", *this);
}

bool MemoryWindow::is_focused() const
{
    return m_visible && m_system.focused == label();
}

std::optional<Monitor> MemoryWindow::monitor() const
{
    // The middle decides: on a screen 1920 wide, a window at x 1900 and 100 wide has its middle at
    // 1950, so it falls to the next screen, or to the first if none holds it.
    const Point middle{m_bounds.origin.x + m_bounds.size.width / 2, m_bounds.origin.y + m_bounds.size.height / 2};
    for (const auto& screen : m_system.screens) {
        const auto& [origin, size] = screen.area;
        if (middle.x >= origin.x && middle.x < origin.x + size.width && middle.y >= origin.y &&
            middle.y < origin.y + size.height)
            return screen;
    }
    return m_system.screens.empty() ? std::nullopt : std::optional(m_system.screens.front());
}

void MemoryWindow::show()
{
    m_minimized = false;
    if (!std::exchange(m_visible, true))
        m_system.report("shown", *this);
}

void MemoryWindow::hide()
{
    if (std::exchange(m_visible, false))
        m_system.report("hidden", *this);
}

void MemoryWindow::focus()
{
    m_system.focused = label();
}

void MemoryWindow::show_topmost()
{
    topmost = true;
    show();
}

void MemoryWindow::move(Point origin)
{
    m_bounds.origin = origin;
    if (m_visible)
        m_system.observer->on_moved_or_resized(*this);
}

void MemoryWindow::resize(Size size)
{
    m_bounds.size = size;
    if (m_visible)
        m_system.observer->on_moved_or_resized(*this);
}

Result<std::unique_ptr<Window>> MemoryWindows::create(const WindowOptions& options)
{
    // Holds the label and not a pointer, because the window may be gone by the time the loop runs
    // this.
    m_loop.post([this, label = options.label] {
        if (auto* window = find(label))
            observer->on_page_loaded(*window);
    });
    return std::make_unique<MemoryWindow>(*this, options);
}

MemoryWindow* MemoryWindows::find(std::string_view label) const
{
    const auto found = std::ranges::find(m_windows, label, &MemoryWindow::label);
    return found == m_windows.end() ? nullptr : *found;
}

std::vector<std::string> MemoryWindows::labels() const
{
    std::vector<std::string> all(m_windows.size());
    std::ranges::transform(m_windows, all.begin(), &MemoryWindow::label);
    return all;
}

void MemoryWindows::report(std::string_view change, const Window& window) const
{
    if (on_change)
        on_change(change, window.label());
}

} // namespace tavix::desktop
