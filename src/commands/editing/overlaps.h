#pragma once

#include "base/json/form.h"
#include "core/clocks.h"
#include "store/item_list.h"

#include <optional>
#include <string>

namespace tavix::commands {

/// An event that is going on, and when it ends on the PC's clock: "10:30".
struct Busy {
    std::string title;
    std::string at;

    static constexpr auto json_form()
    {
        return json::record("Busy", json::field("title", &Busy::title), json::field("at", &Busy::at));
    }
};

/// Of the timed events going on now, other than `except`, the one that ends first, if that is within a day.
std::optional<Busy> busy_until_at(const store::ItemList& items, ItemNumber except, const core::Now& now);

} // namespace tavix::commands
