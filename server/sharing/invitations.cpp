// Invitations by link. The event and the answers are sealed with a key that only the link carries.

#include "labels/translate.h"
#include "server/routes.h"

#include <array>

namespace tavix::server {

namespace {

/// How far ahead an invited event may end, and how long after its end the program has its invitation last.
constexpr std::chrono::days furthest_end{400};
constexpr std::chrono::days kept_after_end{30};
constexpr std::size_t longest_reply = 2000;
constexpr std::int64_t most_replies = 500;
constexpr int most_replies_at_once = 60;

/// Every text that the invitation page shows, in each language: in the inviter's once the event comes, and in the
/// guest's own before. They are the page's words, and come from here: whoever has an account chooses what an event
/// holds, and would otherwise choose what the page asks of a guest too ("Your name" made "Your password").
constexpr std::array<std::string_view, 18> page_texts{
    "{0} invites you",
    "Your name",
    "Going",
    "Maybe",
    "Can't go",
    "Your answer: {0}",
    "You can change it here any time.",
    "Type your name first.",
    "Couldn't send it: check the connection and try again.",
    "Sealed: only those with this link can read it.",
    "Add to Google Calendar",
    "Add to Outlook.com",
    "This invitation has ended, or its link was stopped.",
    "Too many answers at once: try again in a few minutes.",
    "This invitation has all the answers it takes.",
    "That link's end, from # on, doesn't open it: copy it whole.",
    "Couldn't reach the server: check the connection.",
    "The server is busy: try again in a minute.",
};

Reply invite(Call& call)
{
    const auto& account = call.session.account;
    const auto id = call.text("id");
    if (!is_id(id))
        return refuse("An invitation's id is 22 characters.");
    if (call.flag("delete")) {
        call.db.run("DELETE FROM invitations WHERE account = ? AND id = ?", account, id);
        return {};
    }

    const auto expires = call.body["expires"].as_int().value_or(0);
    if (call.text("event").empty() || expires <= call.now || expires > call.after(furthest_end + kept_after_end))
        return refuse("An invitation is its event sealed, till its end at most 400 days ahead.");
    call.db.run("INSERT INTO invitations VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET event = ?3, expires = ?4",
                account, id, call.text("event"), expires);

    struct Row {
        std::string reply;
        std::int64_t made;
    };
    json::Array answers;
    for (const auto& row : call.db.all<Row>(
             "SELECT reply, made FROM replies WHERE account = ? AND invitation = ? ORDER BY made", account, id))
        answers.emplace_back(json::Object{{"reply", row.reply}, {"at", row.made}});
    return json::Object{{"answers", std::move(answers)}};
}

/// A guest's later reply takes the place of their earlier one.
Outcome<void> store_reply(Call& call, std::string_view account, std::string_view id)
{
    const auto reply = call.text("reply");
    if (!is_id(call.text("guest")) || reply.empty() || reply.size() > longest_reply)
        return refuse("An answer is its guest's id and the answer sealed.");
    const auto subject = fmt::format("replies {} {}", account, id);
    if (call.guesses.count(subject, call.now) >= most_replies_at_once)
        return refuse("Too many answers at once: try again in a few minutes.", Status::TooOften);
    call.guesses.add(subject, call.now);

    call.db.run("INSERT OR REPLACE INTO replies VALUES (?, ?, ?, ?, ?)", account, id, hash_of(call.text("guest")),
                reply, call.now);
    if (call.db.number("SELECT count(*) FROM replies WHERE account = ? AND invitation = ?", account, id) > most_replies)
        return refuse("This invitation has all the answers it takes.", Status::Conflict);
    return {};
}

Reply guest(Call& call)
{
    const auto account = call.text("user");
    const auto id = call.text("id");
    const auto event =
        call.db.one<std::string>("SELECT event FROM invitations WHERE account = ? AND id = ?", account, id);
    if (!event)
        return refuse("This invitation has ended, or its link was stopped.", Status::NotFound);
    if (!call.body["reply"].is_null())
        TRY(store_reply(call, account, id));
    return json::Object{{"event", *event}};
}

} // namespace

Reply guest_texts()
{
    const auto spoken = labels::current_language();
    json::Object languages;
    for (const auto code : language_codes) {
        labels::set_current_language(*language_from_code(code));
        json::Object texts;
        for (const auto key : page_texts)
            texts[key] = labels::tr(key);
        languages[code] = std::move(texts);
    }
    labels::set_current_language(spoken);
    return languages;
}

Routes invitation_routes()
{
    return {{"invite", {invite}}, {"guest", {guest, Access::Anyone}}};
}

} // namespace tavix::server
