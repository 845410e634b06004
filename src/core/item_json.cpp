/*
 * Reads and writes items through `Row`, so that every path here shares one conversion.
 */
#include "core/item_json.h"

#include "base/json.h"
#include "core/row.h"

namespace tavix::core {

json::Status from_json(json::Node node, Item& item)
{
    Row row;
    TRY(json::read(node, row));
    // A row can parse and still not make an item; that is reported as a mismatch at this node.
    if (auto converted = row_to_item(std::move(row), item); !converted)
        return json::mismatch(node, std::move(converted.error().text));
    return {};
}

void to_json(json::Writer& writer, const Item& item)
{
    json::write(writer, item_to_row(item));
}

json::Value item_to_json(const Item& item)
{
    return json::to_value(item);
}

Result<Item> item_from_json(const json::Value& value)
{
    return json::from_value<Item>(value);
}

} // namespace tavix::core
