// Sending one occurrence to another calendar, and the link of an invitation to it.

#include "base/civil_text.h"
#include "base/text.h"
#include "base/utf8.h"
#include "commands/calendars/bindings.h"
#include "commands/context.h"
#include "commands/editing/item_access.h"
#include "commands/registry.h"
#include "core/due.h"
#include "core/occurrences.h"
#include "ics/stamps.h"
#include "ics/writer.h"
#include "store/store.h"

namespace tavix::commands {
namespace {

constexpr std::chrono::days invitation_grace{30};

/// All that the pages need to hand one occurrence on: as a file, a link or an invitation.
struct SendResult {
    std::string title;
    std::string note;
    std::string place;
    bool all_day = false;
    /// The start and the end as Google Calendar's links take them.
    std::string google;
    /// In UTC, or dates. An all-day event ends on the day after its last.
    std::string start;
    std::string end;
    std::string ics;
    std::string file;
    std::string invite;
    /// When an invitation to it expires, in Unix milliseconds.
    std::int64_t expires = 0;

    static constexpr auto json_form()
    {
        using json::field;
        return json::record("SendResult", field("title", &SendResult::title), field("note", &SendResult::note),
                            field("place", &SendResult::place), field("allDay", &SendResult::all_day),
                            field("google", &SendResult::google), field("start", &SendResult::start),
                            field("end", &SendResult::end), field("ics", &SendResult::ics),
                            field("file", &SendResult::file), field("invite", &SendResult::invite),
                            field("expires", &SendResult::expires));
    }
};

/// The moment of a time on the item's clock, or the PC's without a zone, read as its alerts read it.
Instant instant_of(const core::Item& item, DateTime time, const core::Now& now)
{
    const auto clock = item.zone.value_or(now.pc_zone);
    return zones::zone_to_utc(clock, time).value_or(zones::utc_instant(time));
}

/// A name that every file system takes.
std::string file_name(std::string_view title)
{
    constexpr std::size_t longest = 60;
    constexpr std::u32string_view reserved = U"\\/:*?\"<>|";

    title = text::shortened(title, longest);
    // A mark or override of direction would show the name in another order than it has, the ending too.
    constexpr std::u32string_view directions =
        U"\u061C\u200E\u200F\u202A\u202B\u202C\u202D\u202E\u2066\u2067\u2068\u2069";

    std::string name;
    for (std::size_t offset = 0; offset < title.size();) {
        const auto character = utf8::next(title, offset);
        const bool is_control = character < U' ' || (character >= U'\x7F' && character <= U'\x9F');
        if (!directions.contains(character))
            utf8::append(name, is_control || reserved.contains(character) ? U'-' : character);
    }
    const auto trimmed = text::trim(name);
    return fmt::format("{}.ics", trimmed.empty() ? "Tavix" : trimmed);
}

void fill_times(SendResult& result, const core::Item& item, core::Span span, const core::Now& now)
{
    const auto end_instant = instant_of(item, span.end, now);
    result.expires = to_unix_ms(end_instant + invitation_grace);
    if (item.is_all_day()) {
        const Date start(span.start);
        const Date end(span.end);
        result.google = fmt::format("{}/{}", ics::date_stamp(start), ics::date_stamp(end));
        result.start = iso_date(start);
        result.end = iso_date(end);
    } else {
        const auto start = zones::utc_clock(instant_of(item, span.start, now));
        const auto end = zones::utc_clock(end_instant);
        result.google = fmt::format("{}Z/{}Z", ics::time_stamp(start), ics::time_stamp(end));
        result.start = iso_date_time(start) + 'Z';
        result.end = iso_date_time(end) + 'Z';
    }
}

Result<SendResult> send(Context& context, ItemNumber number, const std::optional<std::string>& at)
{
    const auto now = context.now();
    auto items = context.store.lock_items();
    const auto& item = TRY(find_item(items, number))->item;
    const auto start =
        at ? TRY(parse_at(*at)) : core::listed_start(item, core::now_in_zone(item.zone, now), now.pc_zone, now.instant);

    SendResult result{
        .title = item.title,
        .note = item.description,
        .place = item.event ? item.event->location : "",
        .all_day = item.is_all_day(),
        .ics = ics::write_occurrence(item, start, now.instant),
        .file = file_name(item.title),
        .invite = item.invite,
    };
    fill_times(result, item, core::occurrence_span(item, start), now);
    return result;
}

/// The invitation's id and its key, both in base64, with a full stop between them.
bool is_invitation_link(std::string_view link)
{
    constexpr std::size_t id_size = 22;
    constexpr std::size_t key_size = 43;
    return link.size() == id_size + 1 + key_size && link.find('.') == id_size;
}

Result<void> set_invite(Context& context, ItemNumber number, const std::string& invite)
{
    auto items = context.store.lock_items();
    if (const auto* const listed = items.find(number))
        TRY(check_editable(context.store, *listed));
    if (!invite.empty() && !is_invitation_link(invite))
        return fail("not an invitation's link");

    auto& entry = *TRY(find_item(items, number));
    entry.item.invite = invite;
    items.mark_edited(entry);
    return items.commit();
}

} // namespace

void bind_sending(Registry& registry)
{
    registry.task("send", send, {"id", "at"});
    registry.task("set_invite", set_invite, {"id", "invite"});
}

} // namespace tavix::commands
