/*
 * Keeps the program's windows, each in an entry with its label, owner, remembered place and last
 * noted scale. create adds an entry and destroy removes it together with the windows it owns; the
 * lookups between hand out borrowed pointers, which last only until the window is destroyed. The
 * free functions at the end focus, centre or pull back a single window and don't touch the
 * entries.
 */
#include "windows/book.h"

#include "base/log.h"
#include "store/store.h"
#include "windows/icons.h"
#include "windows/placement.h"
#include "windows/templates.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace tavix::windows {

namespace {

constexpr double scale_tolerance = 0.01;

double window_scale(const desktop::Window& window)
{
    // A window without a monitor gets the scale of a default Monitor.
    return window.monitor().value_or(desktop::Monitor{}).scale;
}

desktop::Theme window_theme(const store::Settings& settings)
{
    // The match is exact; any text but "Dark" and "Light" follows the system.
    if (settings.theme == "Dark")
        return desktop::Theme::Dark;
    return settings.theme == "Light" ? desktop::Theme::Light : desktop::Theme::System;
}

} // namespace

desktop::Window* Book::find(std::string_view label) const
{
    const auto entry = std::ranges::find(m_entries, label, &Entry::label);
    return entry == m_entries.end() ? nullptr : entry->window.get();
}

desktop::Window* Book::find_visible(std::string_view label) const
{
    auto* window = find(label);
    return window && window->is_visible() ? window : nullptr;
}

bool Book::any_visible() const
{
    return std::ranges::any_of(m_entries, &desktop::Window::is_visible, &Entry::window);
}

// Gives null both for a label without a template and for a window that the system couldn't make;
// only the latter is logged.
desktop::Window* Book::create(std::string_view label, std::string_view owner)
{
    const auto options = window_template(label);
    if (!options)
        return nullptr;
    apply_theme();
    auto made = m_system.create(*options);
    if (!made) {
        log::lib.error("{} window: {}", label, made.error().text);
        return nullptr;
    }
    // The entry must exist before the calls below, because set_owner and note_scale look the
    // window up by its label.
    auto& window = *m_entries.emplace_back(std::move(*made)).window;
    window.set_icon(window_icon());
    set_owner(window, owner);
    note_scale(window);
    return &window;
}

void Book::destroy(std::string_view label)
{
    const auto entry = std::ranges::find(m_entries, label, &Entry::label);
    if (entry == m_entries.end())
        return;
    // Kept to the end: `label` may be its own text, and the windows that it owns must go first.
    const auto window = std::move(entry->window);
    m_entries.erase(entry);
    // The search starts afresh each time, because the nested destroy erases entries and would
    // leave an iterator dangling. Each round removes at least one owned window, and in turn those
    // that it owns, so the loop ends.
    for (;;) {
        const auto owned = std::ranges::find(m_entries, label, &Entry::owner);
        if (owned == m_entries.end())
            return;
        destroy(owned->label());
    }
}

std::vector<desktop::Window*> Book::visible() const
{
    std::vector<desktop::Window*> windows;
    for (const auto& entry : m_entries) {
        if (entry.window->is_visible())
            windows.push_back(entry.window.get());
    }
    return windows;
}

void Book::set_owner(desktop::Window& window, std::string_view owner)
{
    // The window must be in the book, as the search result is used directly. The owner's label is
    // recorded even if no such window exists.
    std::ranges::find(m_entries, window.label(), &Entry::label)->owner = owner;
    window.set_owner(find(owner));
}

void Book::apply_theme()
{
    m_system.set_theme(window_theme(m_store.settings()));
}

std::optional<desktop::Point> Book::kept_place(const desktop::Window& window) const
{
    // Matched by address, so a window that isn't in the book has no kept place.
    const auto entry = std::ranges::find(m_entries, &window, [](const Entry& each) { return each.window.get(); });
    return entry != m_entries.end() ? entry->place : std::nullopt;
}

void Book::keep_place(const desktop::Window& window)
{
    const auto entry = std::ranges::find(m_entries, &window, [](const Entry& each) { return each.window.get(); });
    if (entry != m_entries.end())
        entry->place = window.bounds().origin;
}

void Book::note_scale(const desktop::Window& window)
{
    if (const auto entry = std::ranges::find(m_entries, window.label(), &Entry::label); entry != m_entries.end())
        entry->scale = window_scale(window);
}

bool Book::is_hidden_at_old_scale(std::string_view label) const
{
    const auto entry = std::ranges::find(m_entries, label, &Entry::label);
    return entry != m_entries.end() && !entry->window->is_visible() &&
           std::abs(entry->scale - window_scale(*entry->window)) > scale_tolerance;
}

void focus_window(desktop::Window& window)
{
    // The variable only has to be set; its value isn't read.
    if (!std::getenv("NO_FORCED_FOCUS"))
        window.focus();
}

void centre(desktop::Window& window)
{
    if (const auto monitor = window.monitor())
        window.move(centred_over(monitor->work_area, window.bounds().size, monitor->work_area));
}

void hold_on_screen(desktop::Window& window, std::span<const desktop::Monitor> monitors)
{
    const auto bounds = window.bounds();
    // The size and the origin belong together, so the window is moved even when only its size had
    // to change. One that already fits is left alone.
    const auto held = held_on_screen(bounds, monitors);
    if (held == bounds)
        return;
    if (held.size != bounds.size)
        window.resize(held.size);
    window.move(held.origin);
}

} // namespace tavix::windows
