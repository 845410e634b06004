// Export links: an encrypted envelope that the server holds for a time and hands to whoever has its secret.

#include "base/utf8.h"
#include "server/routes.h"

#include <algorithm>

namespace tavix::server {

namespace {

constexpr std::size_t largest_envelope = 1'500'000;
constexpr std::size_t secret_length = 32;
constexpr std::size_t longest_code = 400;
constexpr std::size_t longest_note = 200;
constexpr std::int64_t most_links = 20;
// In hours: 7 * 24 is 168 for a week, and a month counts as 30 days, 720.
constexpr std::array<std::int64_t, 4> allowed_hours{1, 24, 7 * 24, 30 * 24};

// Checks everything before it stores anything, so a refused request leaves the account's links as
// they were.
Reply make_link(Call& call)
{
    const auto& account = call.session.account;
    const auto text = call.text("text");
    const auto secret = call.text("secret");
    // A missing or non-integer value becomes 0, which is not among the allowed hours and so is
    // refused below.
    const auto hours = call.body["hours"].as_int().value_or(0);
    // The size comes before the parse, so that an oversized text costs no parsing.
    if (text.size() > largest_envelope)
        return refuse("Too much to export at once (over 1.5 MB).", Status::TooLarge);
    // Text that isn't JSON becomes null, and the next check refuses it along with JSON of another
    // kind.
    const auto envelope = json::parse(text).value_or(nullptr);
    if (envelope["TavixExport"].is_null())
        return refuse("That isn't an export.");
    if (std::ranges::count(allowed_hours, hours) == 0)
        return refuse("A link lasts an hour, a day, a week or a month.");
    if (!is_id(secret, secret_length))
        return refuse("A link's secret is 32 characters.");
    if (call.text("code").size() > longest_code)
        return refuse("A link's sealed code is base64, 400 characters at most.");

    const auto id = random_id();
    // Only the secret's hash is stored, and the secret itself goes back in the url. A long note is
    // cut, where a long code was refused above.
    call.db.run("INSERT INTO exports VALUES (?, ?, ?, ?, ?, ?, ?, ?)", id, account, hash_of(secret), call.text("code"),
                utf8::prefix(call.text("note"), longest_note), !envelope["Salt"].is_null(),
                call.after(std::chrono::hours(hours)), text);
    // Runs after the insert, so the new link counts among those kept. LIMIT -1 sets no limit and
    // OFFSET skips the newest 20: with 21 links, the oldest goes.
    call.db.run("DELETE FROM exports WHERE id IN "
                "(SELECT id FROM exports WHERE account = ? ORDER BY rowid DESC LIMIT -1 OFFSET ?)",
                account, most_links);
    return json::Object{{"id", id},
                        {"url", fmt::format("{}/api/export/{}/{}", call.config.public_url, account, secret)}};
}

Reply list_links(Call& call)
{
    struct Row {
        std::string id, code, note;
        bool has_password;
        std::int64_t expires;
    };
    // Deletes before it reads, so the answer no longer lists that link. Matching the account too
    // keeps other accounts' links out of reach.
    call.db.run("DELETE FROM exports WHERE account = ? AND id = ?", call.session.account, call.text("delete"));
    json::Array links;
    for (const auto& row : call.db.all<Row>(
             "SELECT id, code, note, has_password, expires FROM exports WHERE account = ? ORDER BY rowid DESC",
             call.session.account)) {
        json::Object link{{"id", row.id}, {"note", row.note}, {"sealed", row.has_password}, {"expires", row.expires}};
        if (!row.code.empty())
            link["code"] = row.code;
        links.emplace_back(std::move(link));
    }
    return links;
}

} // namespace

// Finds the envelope by hashing the secret as make_link did; both must use the same hash, or
// existing links stop opening.
Reply download_export(Call& call, std::string_view owner, std::string_view secret)
{
    auto envelope = call.db.one<std::string>("SELECT envelope FROM exports WHERE account = ? AND secret_hash = ?",
                                             owner, hash_of(secret));
    if (!envelope)
        return refuse("That link has run out, or a newer one replaced it: make another.", Status::NotFound);
    return Response("application/json", *std::move(envelope));
}

Routes export_routes()
{
    return {{"export", {make_link}}, {"exports", {list_links}}};
}

} // namespace tavix::server
