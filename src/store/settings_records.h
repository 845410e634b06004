#pragma once

#include "base/json/document.h"
#include "base/json/form.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// The small records inside the settings.
namespace tavix::store {

/// A place in the world.
struct Spot {
    std::string country; ///< A two-letter code.
    std::string zone;    ///< An IANA name.

    bool operator==(const Spot&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Spot", json::required("Country", &Spot::country), json::required("Zone", &Spot::zone));
    }
};

/// Where a window stood.
struct Place {
    std::int32_t monitor_left = 0;
    std::int32_t monitor_top = 0;
    /// The position in the room that the work area leaves beside the window: 0 is flush left or top, 1 flush
    /// right or bottom.
    double x = 0;
    double y = 0;
    /// In logical pixels; 0 when none was recorded.
    double width = 0;
    double height = 0;

    bool operator==(const Place&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Place", json::required("MonitorLeft", &Place::monitor_left),
                            json::required("MonitorTop", &Place::monitor_top), json::required("X", &Place::x),
                            json::required("Y", &Place::y), json::field("Width", &Place::width),
                            json::field("Height", &Place::height));
    }
};

enum class ButtonAction : std::uint8_t { Done, Dismiss, Snooze, None };

constexpr auto json_names(ButtonAction)
{
    return std::array{"Done", "Dismiss", "Snooze", "None"};
}

/// The two buttons of an alert's notification.
struct Buttons {
    ButtonAction left = ButtonAction::None;
    ButtonAction right = ButtonAction::None;
    std::uint32_t snooze = 0; ///< Minutes.

    bool operator==(const Buttons&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Buttons", json::required("Left", &Buttons::left), json::required("Right", &Buttons::right),
                            json::required("Snooze", &Buttons::snooze));
    }
};

/// The daily summary.
struct Summary {
    bool on = false;
    std::int32_t at = 0; ///< The minute of the day.

    bool operator==(const Summary&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Summary", json::required("On", &Summary::on), json::required("At", &Summary::at));
    }
};

/// The options of a lock-screen or widget view.
struct LockScreen {
    bool month = false;
    std::vector<std::uint8_t> headings{0, 1, 2, 3, 4, 5};
    bool mark_soon = true;
    std::uint32_t soon = 60; ///< How many minutes ahead counts as soon.

    bool operator==(const LockScreen&) const = default;

    static constexpr auto json_form()
    {
        return json::record("LockScreen", json::field("Month", &LockScreen::month),
                            json::field("Headings", &LockScreen::headings),
                            json::field("MarkSoon", &LockScreen::mark_soon), json::field("Soon", &LockScreen::soon));
    }
};

/// A stored view replaces the one it is read into: its missing keys take LockScreen's defaults, not a widget's.
json::Status from_json(json::Node node, LockScreen& view);

/// The options of the three widget sizes. By default each shows four headings.
struct Widgets {
    LockScreen small{.headings = {0, 1, 2, 3}};
    LockScreen medium = small;
    LockScreen large = small;

    bool operator==(const Widgets&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Widgets", json::field("Small", &Widgets::small), json::field("Medium", &Widgets::medium),
                            json::field("Large", &Widgets::large));
    }
};

} // namespace tavix::store
