/*
 * Turns settings into JSON and back, whole or piece by piece for a damaged file, and holds the
 * rules that keep a settings record consistent. Both ways of reading end in the same record
 * conversion, so a value tried alone in the partial reading is judged as it would be in the whole.
 * The functions keep no state and change only what they are given.
 */
#include "store/settings.h"

#include "base/json.h"
#include "store/record_file.h"

#include <algorithm>
#include <iterator>

namespace tavix::store {

namespace {

bool holds(const auto& list, const auto& value)
{
    return std::ranges::find(list, value) != list.end();
}

// An alert of another kind counts as custom even when its amount equals a built-in number of
// minutes.
bool is_built_in(core::AlertOffset alert)
{
    return alert.kind == core::AlertOffset::Kind::MinutesBefore && holds(built_in_alert_choices, alert.amount);
}

bool is_built_in(std::int32_t all_day_minutes)
{
    return holds(built_in_all_day_choices, all_day_minutes);
}

// With event alerts of 15 and 45 minutes and no choices yet, 15 is built in and skipped, and 45
// creates the list. A second run finds 45 there and adds nothing. When no alert is custom, unset
// choices stay unset.
template <typename List>
void keep_choices(std::optional<List>& choices, const std::optional<List>& in_use)
{
    if (!in_use)
        return;
    for (const auto alert : *in_use) {
        if (is_built_in(alert))
            continue;
        if (!choices)
            choices.emplace();
        if (!holds(*choices, alert))
            choices->push_back(alert);
    }
}

} // namespace

bool is_account_key(std::string_view key)
{
    return holds(account_keys, key);
}

Result<Settings> parse_settings(std::string_view text)
{
    return json::from_text<Settings>(text);
}

Result<Settings> parse_settings_in_part(std::string_view text)
{
    // A file cut short or with a stray byte keeps the keys that are whole.
    const auto members = TRY(members_in_part(text, "settings.json"));
    json::Object readable;
    for (const auto& [key, value] : members) {
        // Each key is tried in an object of its own, so a failure can come only from this value.
        const auto reads = [&key](const json::Value& candidate) {
            return settings_from_json(json::Object{{key, candidate}}).has_value();
        };
        if (reads(value)) {
            readable[key] = value;
        } else if (const auto* labels = value.as_array(); labels && key == "Labels") {
            json::Array kept;
            std::ranges::copy_if(*labels, std::back_inserter(kept),
                                 [&](const json::Value& label) { return reads(json::Array{label}); });
            readable[key] = std::move(kept);
        } else if (const auto* looks = value.as_object(); looks && key == "OwnLabels") {
            // The look of one label that can't be read leaves only itself out, as a label does.
            json::Object kept;
            for (const auto& [id, look] : *looks) {
                if (reads(json::Object{{id, look}}))
                    kept[id] = look;
            }
            readable[key] = std::move(kept);
        }
    }
    return settings_from_json(std::move(readable));
}

json::Object settings_to_json(const Settings& settings)
{
    return std::move(*json::to_value(settings).as_object());
}

Result<Settings> settings_from_json(json::Object object)
{
    return json::from_value<Settings>(std::move(object));
}

void prune_own_labels(Settings& settings)
{
    // The default label may be missing from the list, so it counts as existing without a search.
    const auto exists = [&](core::LabelId id) {
        return id == core::default_label || std::ranges::find(settings.labels, id, &Label::id) != settings.labels.end();
    };
    std::erase_if(settings.own_labels,
                  [&](const auto& look) { return !exists(look.first) || look.second == OwnLabel{}; });
}

void keep_custom_alert_choices(Settings& settings)
{
    keep_choices(settings.event_alert_choices, settings.event_alerts);
    keep_choices(settings.reminder_alert_choices, settings.reminder_alerts);
    keep_choices(settings.all_day_alert_choices, settings.all_day_alerts);
}

bool fill_next_only(core::Item& item, const Settings& settings)
{
    // A stored false is a choice too, hence the test for a value rather than for truth.
    if (!item.repeats() || item.next_only.has_value())
        return false;
    item.next_only = item.is_event() ? settings.events_next_only : settings.reminders_next_only;
    return true;
}

} // namespace tavix::store
