#pragma once

#include "store/item_entry.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::windows {

inline constexpr std::string_view main_label = "main";
inline constexpr std::string_view settings_label = "settings";
inline constexpr std::string_view profile_label = "profile";
inline constexpr std::string_view form_label = "form";
inline constexpr std::string_view popup_label = "popup";
inline constexpr std::string_view detail_label = "detail";

/// The secondary windows, in the order in which they are always handled.
inline constexpr std::array secondary_labels{settings_label, profile_label, form_label, popup_label, detail_label};

inline constexpr std::string_view alert_prefix = "alert-";

/// The label of an item's alert window: "alert-7".
std::string alert_label(store::ItemNumber number);

/// The item that an alert window's label names; none for any other label.
std::optional<store::ItemNumber> alert_window_number(std::string_view label);

} // namespace tavix::windows
