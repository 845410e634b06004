#include "windows/alert_windows.h"

#include <algorithm>

namespace tavix::windows {

namespace {

/// How long a page may take before the next window is made all the same.
constexpr std::chrono::seconds patience(1);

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
