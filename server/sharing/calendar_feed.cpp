// A share as an iCalendar file. The address carries the secret that opens the share's key, so the server can
// read these items only while it answers such a request.

#include "base/base64.h"
#include "base/text.h"
#include "base/utf8.h"
#include "core/item_json.h"
#include "ics/writer.h"
#include "server/items/item_table.h"
#include "server/routes.h"
#include "server/sharing/calendar_labels.h"
#include "server/sharing/shares.h"

#include <array>
#include <chrono>

namespace tavix::server {

namespace {

constexpr std::string_view lock = "\U0001F512";
constexpr std::string_view extension = ".ics";
constexpr auto no_longer_shared = "That calendar address isn't shared any more.";

std::string derive(std::string_view label, std::string_view secret)
{
    return crypto::sha256(std::string(label).append(secret));
}

std::optional<std::string> unwrap(const crypto::Key& key, std::string_view wrapped)
{
    return key.open(base64::decode(wrapped).value_or(""));
}

std::optional<std::string> open_text(const crypto::Key& key, std::string_view text)
{
    if (!text.starts_with(lock))
        return std::string(text);
    const auto plain = unwrap(key, text.substr(lock.size()));
    return plain && utf8::is_valid(*plain) ? plain : std::nullopt;
}

/// Nothing for an item that its owner has not yet sealed with the share's key.
std::optional<core::Item> open_item(const crypto::Key& key, StoredItem stored)
{
    stored.data.erase("Invite");
    for (const auto* field : {"Title", "Description", "Location", "Checklist"}) {
        if (auto* value = stored.data.find(field)) {
            auto plain = open_text(key, value->text());
            if (!plain)
                return std::nullopt;
            *value = *std::move(plain);
        }
    }
    stored.data["Id"] = stored.id;
    auto item = core::item_from_json(std::move(stored.data));
    return item ? std::optional(*std::move(item)) : std::nullopt;
}

/// Whether the sender's copy is the one kept: by its ETag, else by its date.
bool has_copy(const Validators& validators, const CalendarBuilds::Build& build)
{
    if (validators.if_none_match.empty())
        return !validators.if_modified_since.empty() && validators.if_modified_since == build.last_modified;
    for (const auto tag : text::split(validators.if_none_match, ',')) {
        const auto trimmed = text::trim(tag);
        if (trimmed == "*" || (trimmed.starts_with("W/") ? trimmed.substr(2) : trimmed) == build.etag)
            return true;
    }
    return false;
}

/// Differs for each process, so that an ETag given before a restart, when the data may have been put back from
/// an older copy whose versions then count again, never matches what is built after it.
const std::string& process_salt()
{
    static const std::string salt(crypto::Key::random().bytes());
    return salt;
}

/// What the calendar is made of besides the owner's items: they all come into its ETag.
std::string state_of(Call& call, const Share& share)
{
    const auto day = std::chrono::floor<std::chrono::days>(from_unix_ms(call.now).time_since_epoch()).count();
    return crypto::sha256(fmt::format("{}\n{}\n{}\n{}\n{}\n{}\n{}", process_salt(), share.id, share.label, share.name,
                                      share.feed_key, version_of(call, share.owner), day));
}

Response answer_with(const CalendarBuilds::Build& build, bool has_copy)
{
    Response response("text/calendar; charset=utf-8", "");
    if (has_copy)
        response.status = Status::NotModified;
    else
        response.kept = build.body;
    // Calendar programs keep the ETag and send it back; "no-cache" lets a cache keep the copy too, and ask first.
    response.headers = {
        {"ETag", build.etag}, {"Last-Modified", build.last_modified}, {"Cache-Control", "private, no-cache"}};
    return response;
}

/// As HTTP gives dates: in English and in UTC, whatever the server's locale and zone.
std::string http_date(std::int64_t unix_ms)
{
    static constexpr std::array<std::string_view, 7> weekdays{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const auto moment = std::chrono::floor<std::chrono::seconds>(from_unix_ms(unix_ms));
    const auto day = std::chrono::floor<std::chrono::days>(moment);
    const std::chrono::year_month_day date(day);
    const std::chrono::hh_mm_ss time(moment - day);
    return fmt::format("{}, {:02} {} {} {:02}:{:02}:{:02} GMT", weekdays[std::chrono::weekday(day).c_encoding()],
                       static_cast<unsigned>(date.day()), months[static_cast<unsigned>(date.month()) - 1],
                       static_cast<int>(date.year()), time.hours().count(), time.minutes().count(),
                       time.seconds().count());
}

} // namespace

Reply calendar_feed(Call& call, std::string_view owner, std::string_view file)
{
    if (call.turn != 0)
        call.calendars.release(); // a fetch that waited, and whose time has come
    const auto name = file.ends_with(extension) ? file.substr(0, file.size() - extension.size()) : "";
    const auto secret = base64::decode_url(name).value_or("");
    const auto share = call.db.one<Share>("SELECT * FROM shares WHERE owner = ? AND feed_hash = ?", owner,
                                          hash_of(base64::encode(derive(calendar_labels::id, secret))));
    const auto address_key = crypto::Key::from_bytes(derive(calendar_labels::key, secret)).value();
    const auto key = crypto::Key::from_bytes(unwrap(address_key, share ? share->feed_key : "").value_or(""));
    if (!key)
        return refuse(no_longer_shared, Status::NotFound);

    // Until the owner's items or the share change, the calendar is the one kept, and none of the items is read.
    const auto state = state_of(call, *share);
    if (const auto* kept = call.calendars.find(share->id); kept && kept->state == state) {
        call.calendars.touch(share->id);
        return answer_with(*kept, has_copy(call.validators, *kept));
    }
    if (const auto wait = call.calendars.wait_ms(share->id, share->owner, call.now); wait > 0) {
        // A few fetches wait for it, so that a calendar program that came just after a change gets it.
        if (call.calendars.hold()) {
            call.wait_until = call.now + wait;
            if (call.calendars.is_building(share->id))
                call.awaited_build = share->id;
            return refuse("The server is busy: try again in a minute.", Status::Busy);
        }
        // The rest are answered as a calendar program expects of a server that is busy: it keeps its copy and
        // comes back then.
        Response busy("text/plain; charset=utf-8", "The server is busy: try again in a minute.");
        busy.status = Status::Busy;
        busy.headers = {{"Retry-After", std::to_string((wait + 999) / 1000)}};
        return busy;
    }

    // Reading every item of the owner's, which members may have made large, would hold every other request:
    // the server builds it on another thread meanwhile.
    call.calendars.begin(share->id, share->owner, call.now);
    call.calendar_job = CalendarJob{.share = share->id,
                                    .owner = share->owner,
                                    .state = state,
                                    .key = std::string(key->bytes()),
                                    .address_key = share->feed_key,
                                    .name = open_text(*key, share->name).value_or(""),
                                    .now = call.now,
                                    .if_none_match = std::string(call.validators.if_none_match),
                                    .if_modified_since = std::string(call.validators.if_modified_since)};
    return Response{};
}

std::optional<std::string> build_calendar(const files::Path& database, const CalendarJob& job)
{
    // The share and its items as they stood together: the owner may change either meanwhile. A share stopped, or
    // whose address was turned off or given anew, since the fetch shows nothing more.
    Database db(database);
    const Snapshot snapshot(db);
    const auto share = db.one<Share>("SELECT * FROM shares WHERE id = ?", job.share);
    if (!share || share->feed_key != job.address_key)
        return std::nullopt;
    const auto key = crypto::Key::from_bytes(job.key).value();
    std::vector<core::Item> items;
    for (auto& stored : live_items(db, job.owner)) {
        if (!share->holds(job.owner, stored))
            continue;
        if (auto item = open_item(key, std::move(stored)))
            items.push_back(*std::move(item));
    }
    return ics::write_calendar(job.name, items, from_unix_ms(job.now));
}

Response keep_calendar(CalendarBuilds& calendars, const CalendarJob& job, std::string body)
{
    const auto& build =
        calendars.keep(job.share, {.state = job.state,
                                   .etag = fmt::format("\"{}\"", base64::encode_url(job.state).substr(0, 27)),
                                   .last_modified = http_date(job.now),
                                   .body = std::make_shared<const std::string>(std::move(body))});
    return answer_with(build, has_copy({job.if_none_match, job.if_modified_since}, build));
}

} // namespace tavix::server
