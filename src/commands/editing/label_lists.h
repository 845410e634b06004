#pragma once

#include "base/result.h"
#include "store/store.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

/// The labels as the commands change them and the views show them.
namespace tavix::commands {

/// The stored labels with the built-in Default first when it is not among them, and every tint decided.
std::vector<store::Label> labels_with_default(std::vector<store::Label> labels);

/// The labels with Default in the user's language, unless the user has renamed it.
std::vector<store::Label> translate_default_label(std::vector<store::Label> labels);

/// The user's own labels as this device shows them: with Default, and with its own colours and tints.
std::vector<store::Label> labels_for_view(const store::Settings& settings);

/// The label that stands for a share received from another account: "Name (owner)".
store::Label shared_label_entry(const store::ShareKey& share);

/// `labels_for_view`, then the entry of every received share.
std::vector<store::Label> all_labels(const store::Settings& settings, const store::State& state);

enum class EmptyColor { Refused, Allowed };

/// A palette name, or "#rrggbb" in lower case; anything else fails with a message for the user.
Result<std::string> check_color(std::string_view color, EmptyColor empty);

/// Takes a label or calendar that is gone out of the badge's options.
void unselect_badge_id(store::Settings& settings, core::LabelId label);
void unselect_badge_id(store::Settings& settings, core::CalendarId calendar);

} // namespace tavix::commands
