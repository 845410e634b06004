#pragma once

#include "base/json/document.h"
#include "base/json/form.h"
#include "core/ids.h"

#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavix::json {
class Writer;
}

namespace tavix::store {

/// The named colours of labels and calendars. Any other colour is "#rrggbb".
inline constexpr std::array<std::string_view, 8> palette{"teal", "sky",     "pink",  "orange",
                                                         "lime", "fuchsia", "slate", "gold"};

/// The colour for one more label or calendar, given those of the others: the first of the palette that is
/// not in use, and after that each in turn.
std::string next_color(const std::vector<std::string>& in_use);

/// A coloured tag for items.
struct Label {
    core::LabelId id;
    std::string name;
    std::string color;
    /// Whether its items are tinted in the calendar.
    std::optional<bool> tint;

    bool operator==(const Label&) const = default;

    static constexpr auto json_form()
    {
        return json::record("Label", json::required("Id", &Label::id), json::required("Name", &Label::name),
                            json::field("Color", &Label::color), json::sparse("Tint", &Label::tint));
    }
};

/// How one label looks on this device only.
struct OwnLabel {
    std::optional<std::string> color;
    std::optional<bool> tint;

    bool operator==(const OwnLabel&) const = default;

    static constexpr auto json_form()
    {
        return json::record("OwnLabel", json::sparse("Color", &OwnLabel::color), json::sparse("Tint", &OwnLabel::tint));
    }
};

/// In JSON, an object whose keys are the label ids in decimal.
using OwnLabels = std::map<core::LabelId, OwnLabel>;

json::Status from_json(json::Node node, OwnLabels& looks);
void to_json(json::Writer& writer, const OwnLabels& looks);

} // namespace tavix::store
