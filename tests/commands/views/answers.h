#pragma once

#include "base/json.h"
#include "base/text.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace tavix::test {

/// Some members of an answer as one text, for comparing: "Tea|Today|true".
inline std::string pick(const json::Value& record, std::initializer_list<std::string_view> keys)
{
    std::vector<std::string> values;
    for (const auto key : keys) {
        const auto& value = record.as_object()->contains(key) ? record[key] : record["chip"][key];
        values.push_back(value.as_string() != nullptr ? *value.as_string() : json::to_text(value));
    }
    return text::join(values, "|");
}

/// The same of each record of a list.
inline std::vector<std::string> pick_each(const json::Value& list, std::initializer_list<std::string_view> keys)
{
    std::vector<std::string> texts;
    for (const auto& record : *list.as_array())
        texts.push_back(pick(record, keys));
    return texts;
}

} // namespace tavix::test
