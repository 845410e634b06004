#include "server/items/answer_parts.h"

#include "server/items/item_table.h"

#include <map>
#include <string>
#include <vector>

namespace tavix::server {

namespace {

/// How much of an answer a value takes: its values, and the bytes of its text, numbers counted at their longest.
struct Weight {
    std::size_t bytes = 0;
    std::size_t texts = 0; ///< The bytes of its strings and keys, which escapes may make up to six times as long.
    std::size_t values = 0;

    Weight& operator+=(const Weight& other)
    {
        bytes += other.bytes;
        texts += other.texts;
        values += other.values;
        return *this;
    }
};

/// Whether the escapes in texts are counted too: it takes a look at each byte, which few answers need.
enum class Escapes { Uncounted, Counted };

void add_text(Weight& weight, std::string_view text, Escapes escapes)
{
    weight.bytes += text.size() + 2;
    weight.texts += text.size();
    if (escapes == Escapes::Uncounted)
        return;
    for (const char byte : text) {
        const auto code = static_cast<unsigned char>(byte);
        weight.bytes += code < 0x20 ? 5 : byte == '"' || byte == '\\' ? 1 : 0; // \u0001, \"
    }
}

Weight weigh(const json::Value& value, Escapes escapes)
{
    constexpr std::size_t longest_scalar = 24;
    Weight weight{.values = 1};
    if (const auto* text = value.as_string()) {
        add_text(weight, *text, escapes);
    } else if (const auto* array = value.as_array()) {
        weight.bytes = 2;
        for (const auto& element : *array) {
            weight += weigh(element, escapes);
            ++weight.bytes;
        }
    } else if (const auto* object = value.as_object()) {
        weight.bytes = 2;
        for (const auto& [key, member] : *object) {
            weight += weigh(member, escapes);
            add_text(weight, key, escapes);
            weight.bytes += 2;
        }
    } else {
        weight.bytes = longest_scalar;
    }
    return weight;
}

} // namespace

ItemAnswer answer_in_part(Call& call, const Account& account, std::int64_t heard, json::Array due)
{
    const auto fits = [&](const Weight& weight) {
        return weight.bytes <= call.config.largest_items_answer &&
               weight.values <= call.config.most_items_answer_values;
    };
    Weight most;
    for (const auto& item : due)
        most += weigh(item, Escapes::Uncounted);
    most.bytes += 5 * most.texts;
    if (fits(most))
        return {.items = std::move(due)};

    const auto versions = versions_since(call, account.id, heard);
    std::vector<std::int64_t> item_versions;
    item_versions.reserve(due.size());
    std::map<std::int64_t, Weight> by_version;
    for (std::size_t at = 0; at < due.size(); ++at) {
        const auto found = versions.find(std::string(due[at]["Id"].text()));
        // One not written since is the sender's own, sent back as it stands.
        const auto version = item_versions.emplace_back(found == versions.end() ? heard : found->second);
        by_version[version] += weigh(due[at], Escapes::Counted);
    }
    auto up_to = heard;
    Weight taken;
    for (const auto& [version, weight] : by_version) {
        taken += weight;
        if (up_to > heard && !fits(taken))
            break;
        up_to = version;
    }
    if (up_to == by_version.rbegin()->first) // a single version larger than a part
        return {.items = std::move(due)};
    ItemAnswer answer{.up_to = up_to};
    for (std::size_t at = 0; at < due.size(); ++at) {
        if (item_versions[at] <= up_to)
            answer.items.push_back(std::move(due[at]));
    }
    call.signal(account.id);
    call.signals_sender = true;
    return answer;
}

} // namespace tavix::server
