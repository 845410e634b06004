#include "commands/views/list_model.h"

#include "base/civil_text.h"
#include "base/json.h"
#include "base/shares.h"
#include "base/text.h"
#include "commands/views/badge.h"
#include "commands/views/list_row.h"
#include "labels/translate.h"

#include <span>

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
    return labels::trf_count(static_cast<std::int64_t>(done), "{0} open  ·  {1} done", open, done);
}

/// The rows visit the items in no order that the processor could guess, so it is told which comes next.
void prefetch(const store::ItemEntry& entry)
{
    constexpr std::size_t cache_line = 64;
    const auto bytes = std::as_bytes(std::span(&entry, 1));
    for (std::size_t offset = 0; offset < bytes.size(); offset += cache_line)
        __builtin_prefetch(&bytes[offset]);
}

/// Writes the rows of one part of the List, each on a line of its own.
void write_rows(json::Writer& writer, std::span<const RowPlace> places, const ViewPrefs& prefs)
{
    constexpr std::size_t bytes_per_row = 1000;
    writer.expect(places.size() * bytes_per_row);
    for (std::size_t index = 0; index < places.size(); ++index) {
        if (index + 1 < places.size())
            prefetch(*places[index + 1].entry);
        writer.line_break();
        json::write(writer, list_row(places[index], prefs));
    }
}

/// A long List's rows are made on several threads, each writing its share of the text. A row reads only the
/// entries, the preferences and tables that nothing changes meanwhile.
bool write_rows_in_parallel(json::Writer& writer, std::span<const RowPlace> places, const ViewPrefs& prefs)
{
    auto* text = dynamic_cast<json::TextWriter*>(&writer);
    const auto threads = share_count(places.size(), 1024, 4);
    if (!text || !text->is_compact() || threads < 2)
        return false;

    std::vector<std::string> shares(threads);
    run_in_shares(places.size(), threads, [&](std::size_t share, std::size_t first, std::size_t last) {
        json::TextWriter part;
        if (share > 0)
            part.continue_list();
        write_rows(part, places.subspan(first, last - first), prefs);
        shares[share] = part.take();
    });
    for (const auto& share : shares)
        text->raw_elements(share);
    return true;
}

} // namespace

void to_json(json::Writer& writer, const ListRows& rows)
{
    writer.begin_array();
    if (!write_rows_in_parallel(writer, rows.places, *rows.prefs))
        write_rows(writer, rows.places, *rows.prefs);
    writer.line_break();
    writer.end_array();
}

ListModel list_model(Entries entries, const ViewPrefs& prefs, WithRows rows)
{
    const auto& settings = prefs.settings();
    const auto& state = prefs.sync_state();
    return {
        .summary = summary_text(entries),
        .items = {.prefs = &prefs,
                  .places = rows == WithRows::Yes ? row_places(entries, prefs) : std::vector<RowPlace>{}},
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
