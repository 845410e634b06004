#pragma once

#include "base/json/document.h"
#include "base/json/writer.h"
#include "base/result.h"
#include "core/item.h"

// An item as files and the sync server hold it. With this header, `json::to_text` and `json::from_text`
// take items and lists of them. Every item that is read has been normalised: what is out of range is
// dropped, and only a missing `Due` or a time that cannot be read refuses it.
namespace tavix::core {

json::Status from_json(json::Node node, Item& item);
void to_json(json::Writer& writer, const Item& item);

/// The stored form as a value, whose keys are in byte order. Equal items give equal values.
json::Value item_to_json(const Item& item);

Result<Item> item_from_json(const json::Value& value);

} // namespace tavix::core
