#pragma once

#include "base/json.h"
#include "base/json/salvage.h"
#include "store/data_file.h"

#include <cstdint>
#include <string>
#include <unordered_map>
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

/// The stamp of records that have none: of two with one id, the first is taken.
struct Unstamped {
    template <typename Element>
    std::int64_t operator()(const Element&) const
    {
        return 0;
    }
};

/// The elements of a JSON list that read, for a damaged file of which only some can't be: one bad element is not to
/// hide all the others, nor is a cut or a stray byte in one. A text that is no list, or of which no element reads,
/// gives an error.
///
/// Elements with one id (`id_of` gives it, or nothing) are one record, as a damaged file can hold a record twice: a
/// copy written after one cut short, a block of the disk written where another belonged. Of those, the one that
/// `stamp_of` gives the latest stamp (the first of equals) is taken, where the first stood.
template <typename Element, typename IdOf, typename StampOf = Unstamped>
Result<std::vector<Element>> readable_elements(std::string_view text, IdOf id_of, StampOf stamp_of = {})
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
    std::unordered_map<std::string, std::size_t> taken;
    for (const auto element : root.elements()) {
        Element read{};
        if (!json::read(element, read))
            continue;
        const auto id = id_of(read);
        if (!id) {
            elements.push_back(std::move(read));
            continue;
        }
        const auto [at, is_new] = taken.try_emplace(std::string(*id), elements.size());
        if (is_new)
            elements.push_back(std::move(read));
        else if (stamp_of(read) > stamp_of(elements[at->second]))
            elements[at->second] = std::move(read);
    }
    if (elements.empty() && root.size() != 0)
        return fail("no element of the list reads");
    return elements;
}

/// As `read_json` for a list, but of a damaged file the elements that read are taken, which `in_part` tells.
template <typename Element, typename IdOf, typename StampOf = Unstamped>
Result<std::vector<Element>> read_json_list(DataFile& file, bool& in_part, IdOf id_of, StampOf stamp_of = {})
{
    std::vector<Element> list;
    in_part = false;
    TRY(file.read(
        [&](std::string_view text) -> Result<void> {
            list = TRY(json::from_text<std::vector<Element>>(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            list = TRY(readable_elements<Element>(text, id_of, stamp_of));
            in_part = true;
            return {};
        }));
    return list;
}

/// The members of a file that holds one object, damaged or not: of a damaged one, those that `json::salvage` finds
/// whole. `name` names the file in the error of one that holds no object.
inline Result<json::Object> members_in_part(std::string_view text, std::string_view name)
{
    auto parsed = json::parse(text);
    if (const auto salvaged = parsed ? std::nullopt : json::salvage(text))
        parsed = json::parse(*salvaged);
    auto stored = TRY(std::move(parsed));
    auto* members = stored.as_object();
    if (!members)
        return fail(fmt::format("{} holds no object", name));
    return std::move(*members);
}

template <typename Record>
Result<void> write_json(DataFile& file, const Record& record)
{
    return file.write(json::to_text(record, json::Style::File));
}

} // namespace tavix::store
