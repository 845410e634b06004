#include "windows/alert_windows.h"

#include "windows/labels.h"
#include "windows/placement.h"

#include <algorithm>
#include <cmath>

namespace tavix::windows {

namespace {

/// How long a page may take before the next window is made all the same.
constexpr std::chrono::seconds patience(1);

/// How far, in logical pixels, an alert window steps aside from one that it would hide: enough to
/// show the edges of the one beneath, and so that there are several.
constexpr double aside_step = 32;

} // namespace

void AlertWindows::show(const std::string& label)
{
    if (auto* window = m_book.find(label)) {
        window->show_topmost();
        return;
    }
    if (std::ranges::find(m_waiting, label) == m_waiting.end())
        m_waiting.push_back(label);
    if (!is_busy())
        make_next();
}

void AlertWindows::cancel(std::string_view label)
{
    std::erase(m_waiting, label);
}

void AlertWindows::place(desktop::Window& window) const
{
    const auto monitor = window.monitor();
    if (!monitor)
        return;
    const auto size = window.bounds().size;
    std::vector<desktop::Point> taken;
    for (const auto* other : m_book.visible()) {
        if (other != &window && other->label().starts_with(alert_prefix))
            taken.push_back(other->bounds().origin);
    }
    const auto centred = centred_over(monitor->work_area, size, monitor->work_area);
    window.move(stepped_aside(centred, size, taken, monitor->work_area,
                              static_cast<int>(std::lround(aside_step * monitor->scale))));
}

void AlertWindows::on_page_loaded(std::string_view label)
{
    if (label == m_loading)
        make_next();
}

void AlertWindows::make_next()
{
    m_load_wait.stop();
    if (m_waiting.empty())
        return;
    m_loading = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_book.create(m_loading);
    m_load_wait.start(patience, [this] { make_next(); });
}

} // namespace tavix::windows
