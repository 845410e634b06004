#pragma once

#include "base/json.h"
#include "base/json/salvage.h"
#include "store/data_file.h"

#include <unordered_set>
#include <vector>

namespace tavix::store {

/// The record that the file holds; a default-made one when the file is missing or was set aside.
template <typename Record>
Result<Record> read_json(DataFile& file)
{
    Record record{};
    TRY(file.read([&](std::string_view text) -> Result<void> {
        record = TRY(json::from_text<Record>(text));
        return {};
    }));
    return record;
}

/// The elements of a JSON list that read, for a damaged file of which only some can't be: one bad element is not to
/// hide all the others, nor is a cut or a stray byte in one. A text that is no list, or of which no element reads,
/// gives an error.
///
/// Of the elements with one id (`id_of` gives it, or nothing), only the first is taken: a damaged file can hold a
/// record twice, as a copy written after one cut short or a block of the disk written where another belonged, and it
/// is still one record, not a second one to be given an id of its own.
template <typename Element, typename IdOf>
Result<std::vector<Element>> readable_elements(std::string_view text, IdOf id_of)
{
    auto parsed = json::Document::parse(text);
    const auto salvaged = parsed ? std::nullopt : json::salvage(text);
    if (salvaged)
        parsed = json::Document::parse(*salvaged);
    const auto document = TRY(std::move(parsed));
    const auto root = document.root();
    if (!root.is(json::Kind::Array))
        return fail("the file holds no list");
    std::vector<Element> elements;
    for (const auto element : root.elements()) {
        if (Element read{}; json::read(element, read))
            elements.push_back(std::move(read));
    }
    if (elements.empty() && root.size() != 0)
        return fail("no element of the list reads");

    using Id = std::decay_t<decltype(*id_of(elements.front()))>;
    std::unordered_set<Id> seen;
    std::vector<bool> repeated;
    repeated.reserve(elements.size());
    for (const auto& element : elements) {
        const auto id = id_of(element);
        repeated.push_back(id && !seen.insert(*id).second);
    }
    std::vector<Element> taken;
    taken.reserve(elements.size());
    for (std::size_t at = 0; at < elements.size(); ++at) {
        if (!repeated[at])
            taken.push_back(std::move(elements[at]));
    }
    return taken;
}

/// As `read_json` for a list, but of a damaged file the elements that read are taken, which `in_part` tells.
template <typename Element, typename IdOf>
Result<std::vector<Element>> read_json_list(DataFile& file, bool& in_part, IdOf id_of)
{
    std::vector<Element> list;
    in_part = false;
    TRY(file.read(
        [&](std::string_view text) -> Result<void> {
            list = TRY(json::from_text<std::vector<Element>>(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            list = TRY(readable_elements<Element>(text, id_of));
            in_part = true;
            return {};
        }));
    return list;
}

template <typename Record>
Result<void> write_json(DataFile& file, const Record& record)
{
    return file.write(json::to_text(record, json::Style::File));
}

} // namespace tavix::store
