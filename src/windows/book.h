#pragma once

#include "desktop/window_system.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::store {
class Store;
}

namespace tavix::windows {

/// The windows that exist, by label: the one place where they are made and destroyed.
class Book {
public:
    Book(desktop::WindowSystem& system, store::Store& store)
        : m_system(system)
        , m_store(store)
    {}

    desktop::WindowSystem& system() const { return m_system; }

    /// The window with this label, or null.
    desktop::Window* find(std::string_view label) const;
    /// The same, but null also while it is hidden.
    desktop::Window* find_visible(std::string_view label) const;
    bool any_visible() const;
    /// The windows on screen, oldest first.
    std::vector<desktop::Window*> visible() const;

    /// Makes a hidden window from its template. Null, and logged, when that fails.
    desktop::Window* create(std::string_view label, std::string_view owner = {});

    /// Destroys the window, if there is one, and those that it owns.
    void destroy(std::string_view label);

    /// An owned window stays above its owner and goes with it. An empty label means none.
    void set_owner(desktop::Window& window, std::string_view owner);

    /// Gives every window the theme that the settings hold.
    void apply_theme();

    /// Where the window stood when it last hid, if it has hidden since it was made.
    std::optional<desktop::Point> kept_place(const desktop::Window& window) const;
    /// Notes where the window stands, for it to show there again.
    void keep_place(const desktop::Window& window);

    /// Notes that the window's page is now drawn for the scale of its monitor.
    void note_scale(const desktop::Window& window);
    /// Whether the window is hidden and its page was drawn for another scale than its monitor has now.
    bool is_hidden_at_old_scale(std::string_view label) const;

private:
    struct Entry {
        std::unique_ptr<desktop::Window> window;
        std::string owner;
        double scale = 1.0;
        std::optional<desktop::Point> place;

        const std::string& label() const { return window->label(); }
    };

    desktop::WindowSystem& m_system;
    store::Store& m_store;
    std::vector<Entry> m_entries;
};

/// Gives a window the focus, unless NO_FORCED_FOCUS is set. Every focus that the program forces goes through here.
void focus_window(desktop::Window& window);

/// Moves a window to the middle of its monitor's work area.
void centre(desktop::Window& window);

/// Moves a window that no longer lies whole on the monitors back within the work area of the one that
/// holds most of it, or the nearest one, as little as it must, and makes it no larger than that area.
void hold_on_screen(desktop::Window& window, std::span<const desktop::Monitor> monitors);

} // namespace tavix::windows
