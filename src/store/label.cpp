/*
 * Picks palette colours for new labels and converts the per-device label looks to and from a JSON
 * object keyed by decimal id.
 */
#include "store/label.h"

#include "base/json.h"
#include "base/text.h"

#include <algorithm>

namespace tavix::store {

std::string next_color(const std::vector<std::string>& in_use)
{
    for (const auto color : palette) {
        if (std::ranges::find(in_use, color) == in_use.end())
            return std::string(color);
    }
    // Every palette colour is taken, so the list's length picks one: 8 entries give index 0, teal,
    // and 9 give sky. Duplicates and custom colours count too.
    return std::string(palette[in_use.size() % palette.size()]);
}

json::Status from_json(json::Node node, OwnLabels& looks)
{
    if (!node.is(json::Kind::Object))
        return json::invalid_type(node, "a map");
    for (const auto [key, value] : node.members()) {
        const auto id = text::all_digits(key) ? text::to_number<std::uint64_t>(key) : std::nullopt;
        if (!id)
            return json::mismatch(value, fmt::format("invalid key `{}`, expected a label id", key));
        OwnLabel look;
        TRY(json::read(value, look));
        // Keys such as "7" and "07" name the same id, and the later one wins. Entries read before
        // a failure stay in the map.
        looks.insert_or_assign(core::LabelId{*id}, std::move(look));
    }
    return {};
}

void to_json(json::Writer& writer, const OwnLabels& looks)
{
    writer.begin_object();
    for (const auto& [id, look] : looks)
        json::write_member(writer, std::to_string(id.value), look);
    writer.end_object();
}

} // namespace tavix::store
