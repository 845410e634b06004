/*
 * Prepares label lists for storing and for showing, and checks the colours given for them. The
 * lists build on each other: Default is added and tints are decided, Default's name is translated,
 * this device's overrides are laid on top, and received shares follow at the end. The functions
 * work on copies, so showing labels leaves the settings untouched. The badge helpers do change the
 * settings they are given.
 */
#include "commands/editing/label_lists.h"

#include "base/text.h"
#include "labels/translate.h"

#include <algorithm>

namespace tavix::commands {
namespace {

// Serves both as the stored name and as the mark of a Default that was not renamed, so changing it
// would leave names stored earlier untranslated.
constexpr std::string_view default_name = "Default";

bool is_hex_color(std::string_view color)
{
    // The search starts at 1 to pass over the "#". "#12ab3F" is accepted, while "#fff" fails on
    // its length.
    return color.size() == 7 && color.front() == '#' &&
           color.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos;
}

template <typename Id>
void unselect(store::Settings& settings, std::vector<Id> core::EventBadge::* list, Id id)
{
    auto& badge = settings.event_badge;
    if (!badge)
        return;
    std::erase((*badge).*list, id);
    // A badge left equal to a default one is stored as unset, the same as if no options had been
    // chosen.
    if (badge == core::EventBadge{})
        badge.reset();
}

} // namespace

std::vector<store::Label> labels_with_default(std::vector<store::Label> labels)
{
    // A Default that is already stored keeps its place, wherever that is.
    if (std::ranges::count(labels, core::default_label, &store::Label::id) == 0)
        labels.insert(labels.begin(), {.id = core::default_label, .name = std::string(default_name)});
    // An undecided tint is on exactly when the label has a colour. This runs after the insertion
    // so that a new Default is decided too.
    for (auto& label : labels)
        label.tint = label.tint.value_or(!label.color.empty());
    return labels;
}

std::vector<store::Label> translate_default_label(std::vector<store::Label> labels)
{
    for (auto& label : labels) {
        if (label.id == core::default_label && label.name == default_name)
            label.name = labels::tr(default_name);
    }
    return labels;
}

std::vector<store::Label> labels_for_view(const store::Settings& settings)
{
    // Tints are decided here from the account's colours, before the overrides. A label with no
    // colour and an undecided tint therefore stays untinted when this device gives it a colour,
    // unless it sets the tint as well.
    auto labels = translate_default_label(labels_with_default(settings.labels));
    for (auto& label : labels) {
        const auto own = settings.own_labels.find(label.id);
        if (own == settings.own_labels.end())
            continue;
        label.color = own->second.color.value_or(label.color);
        if (own->second.tint)
            label.tint = own->second.tint;
    }
    return labels;
}

store::Label shared_label_entry(const store::ShareKey& share)
{
    // A share without a name is shown under the translated word for Default, followed by its
    // owner.
    const auto name = share.name.empty() ? labels::tr(default_name) : share.name;
    return {.id = core::share_label_id(share.id),
            .name = fmt::format("{} ({})", name, share.owner.value_or("")),
            .color = share.color,
            .tint = true};
}

std::vector<store::Label> all_labels(const store::Settings& settings, const store::State& state)
{
    auto labels = labels_for_view(settings);
    for (const auto& share : state.received_shares())
        labels.push_back(shared_label_entry(share));
    return labels;
}

Result<std::string> check_color(std::string_view color, EmptyColor empty)
{
    // Palette names must match exactly as typed, while hex digits may be in either case: "#AB12ef"
    // comes back as "#ab12ef". An allowed empty colour comes back empty.
    if (is_hex_color(color) || std::ranges::count(store::palette, color) > 0 ||
        (color.empty() && empty == EmptyColor::Allowed))
        return text::ascii_lower(color);
    return fail(labels::trf("“{0}” isn't a colour: give it as #rrggbb.", color));
}

void unselect_badge_id(store::Settings& settings, core::LabelId label)
{
    unselect(settings, &core::EventBadge::leave, label);
}

void unselect_badge_id(store::Settings& settings, core::CalendarId calendar)
{
    unselect(settings, &core::EventBadge::calendars, calendar);
}

} // namespace tavix::commands
