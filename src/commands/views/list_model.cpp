#include "commands/views/list_model.h"

#include "base/civil_text.h"
#include "base/json.h"
#include "base/text.h"
#include "commands/views/badge.h"
#include "commands/views/list_row.h"
#include "labels/translate.h"

namespace tavix::commands {

namespace {

std::string summary_text(Entries entries)
{
    std::size_t open = 0;
    std::size_t done = 0;
    for (const auto& entry : entries) {
        if (!entry.item.is_event())
            ++(entry.item.status == core::Status::Done ? done : open);
    }
    return labels::trf("{0} open  ·  {1} done", open, done);
}

} // namespace

void to_json(json::Writer& writer, const ListRows& rows)
{
    writer.begin_array();
    for (const auto& place : rows.places)
        json::write(writer, list_row(place, *rows.prefs));
    writer.end_array();
}

ListModel list_model(Entries entries, const ViewPrefs& prefs)
{
    const auto& settings = prefs.settings();
    const auto& state = prefs.sync_state();
    return {
        .summary = summary_text(entries),
        .items = {.prefs = &prefs, .places = row_places(entries, prefs)},
        .today = iso_date(prefs.today()),
        .add_event = settings.add.has_value(),
        .start = text::lower(settings.start.value_or("list")),
        .filter_row = settings.filter_row.value_or(""),
        // The address outlasts a sign-out by the server, for the sign-in page to offer.
        .account = state.is_signed_in() ? state.email.value_or("") : "",
        .name = state.name.value_or(""),
        .badge = count_for_badge(entries, settings, state, prefs.now()),
        .labels = prefs.labels(),
    };
}

} // namespace tavix::commands
