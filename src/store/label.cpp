#include "store/label.h"

#include "base/json.h"
#include "base/text.h"

namespace tavix::store {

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
