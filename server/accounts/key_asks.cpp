/*
 * Carries the account key from one device to another through a row of key_asks that fills up in
 * turn: the asker's pledge, the approver's b and nb, the asker's a and na, and then the sealed
 * key. The steps after the first find the row through named_ask and tell from the calling session
 * and the columns still empty whether they are due. The asker follows progress with state, while
 * the other devices find the ask through get, which also hands over the reset notes that
 * note_reset leaves. Deleting the row ends the exchange.
 */
#include "server/accounts/key_asks.h"

#include "server/routes.h"

namespace tavix::server {

namespace {

constexpr std::chrono::minutes ask_life{10};
constexpr auto malformed = "That isn't an ask for the key.";

// Filled from SELECT *, so the fields have to keep matching the table's columns. An empty
// approver, a or sealed means that this step hasn't happened yet.
struct Ask {
    std::string account, id, asker;
    std::int64_t made, expires;
    std::string pledge, approver, a, na, b, nb, sealed;
};

std::optional<Ask> open_ask(Call& call)
{
    return call.db.one<Ask>("SELECT * FROM key_asks WHERE account = ?", call.session.account);
}

/// The ask that another device has made and that the sender could approve.
std::optional<Ask> ask_to_approve(Call& call)
{
    const auto ask = open_ask(call);
    // Once one device has answered, only that one still sees the ask, and once the key is sealed
    // nobody does.
    const bool is_ours = ask && ask->asker != call.session.id && ask->sealed.empty() &&
                         (ask->approver.empty() || ask->approver == call.session.id);
    return is_ours ? ask : std::nullopt;
}

// A newer ask has another random id, so a step meant for an earlier one ends here instead of
// changing the new row. The updates below can therefore go by account alone.
Outcome<Ask> named_ask(Call& call)
{
    const auto ask = open_ask(call);
    if (!ask || ask->id != call.text("id"))
        return refuse("That ask has gone: ask again on the new device.", Status::NotFound);
    return *ask;
}

/// The pages tell a value that has come from one that has not by its presence.
json::Object without_empty_texts(const json::Object& members)
{
    json::Object kept;
    for (const auto& [key, value] : members) {
        if (value != "")
            kept[key] = value;
    }
    return kept;
}

json::Object origin(json::Object record, const Device& device, std::int64_t at)
{
    record["name"] = device.name;
    record["agent"] = device.agent;
    record["country"] = "XX";
    record["at"] = at;
    return record;
}

Reply ask(Call& call)
{
    if (call.text("pledge").empty())
        return refuse(malformed);
    const auto id = random_id();
    // REPLACE drops a row it clashes with whole, so no approver or value of an earlier ask carries
    // over into this one.
    call.db.run("INSERT OR REPLACE INTO key_asks (account, id, asker, made, expires, pledge) VALUES (?, ?, ?, ?, ?, ?)",
                call.session.account, id, call.session.id, call.now, call.after(ask_life), call.text("pledge"));
    call.signal(call.session.account, Signal::key_ask);
    return json::Object{{"id", id}};
}

Reply state(Call& call)
{
    const auto ask = named_ask(call);
    // An ask that ended or was replaced is an ordinary answer here, not an error, and so is one
    // that another device made.
    if (!ask || ask->asker != call.session.id)
        return json::Object{{"gone", true}};
    return without_empty_texts({{"b", ask->b}, {"nb", ask->nb}, {"sealed", ask->sealed}});
}

Reply get(Call& call)
{
    struct Note {
        std::int64_t made;
        std::string name, agent;
    };
    json::Array notes;
    // Reading and removing are one statement, so a note is handed over once.
    for (const auto& note :
         call.db.all<Note>("DELETE FROM reset_notes WHERE reader = ? RETURNING made, name, agent", call.session.id))
        notes.emplace_back(origin({}, {note.name, note.agent}, note.made));

    json::Object answer{{"notes", std::move(notes)}};
    if (const auto ask = ask_to_approve(call)) {
        const auto asker = call.db.one<Device>("SELECT name, agent FROM sessions WHERE id = ?", ask->asker).value();
        answer["ask"] =
            origin(without_empty_texts({{"id", ask->id}, {"pledge", ask->pledge}, {"a", ask->a}, {"na", ask->na}}),
                   asker, ask->made);
    }
    return answer;
}

Reply answer(Call& call)
{
    const auto ask = TRY(named_ask(call));
    // The same answer again is this device's own, sent anew after its first answer was lost on the way back.
    const bool again = ask.approver == call.session.id && ask.b == call.text("b") && ask.nb == call.text("nb");
    if (again)
        return {};
    // The first answer holds: even the same device can't change its b or nb afterwards, since only
    // an exact repeat passes above.
    if (!ask.approver.empty())
        return refuse("Another of your devices is approving it.", Status::Conflict);
    if (ask.asker == call.session.id || call.text("b").empty() || call.text("nb").empty())
        return refuse(malformed);
    call.db.run("UPDATE key_asks SET approver = ?, b = ?, nb = ? WHERE account = ?", call.session.id, call.text("b"),
                call.text("nb"), ask.account);
    return {};
}

Reply reveal(Call& call)
{
    const auto ask = TRY(named_ask(call));
    // The asker gives a only once b stands, and only once. So it made its pledge before seeing b,
    // and the approver chose b before seeing a.
    if (ask.asker != call.session.id || ask.b.empty() || !ask.a.empty() || call.text("a").empty())
        return refuse(malformed);
    call.db.run("UPDATE key_asks SET a = ?, na = ? WHERE account = ?", call.text("a"), call.text("na"), ask.account);
    return {};
}

Reply send(Call& call)
{
    const auto ask = TRY(named_ask(call));
    // Only the device that answered may send the key, and not before the asker has revealed a.
    if (ask.approver != call.session.id || ask.a.empty() || call.text("sealed").empty())
        return refuse(malformed);
    call.db.run("UPDATE key_asks SET sealed = ? WHERE account = ?", call.text("sealed"), ask.account);
    return {};
}

/// A third device that dismisses its prompt leaves an approval that is under way alone.
Reply end(Call& call)
{
    call.db.run("DELETE FROM key_asks WHERE account = ?1 AND id = ?2 AND (asker = ?3 OR approver IN ('', ?3))",
                call.session.account, call.text("id"), call.session.id);
    return {};
}

} // namespace

// Only looks: the notes stay until get takes them.
bool is_asked(Call& call)
{
    return ask_to_approve(call) ||
           call.db.number("SELECT count(*) FROM reset_notes WHERE reader = ?", call.session.id) > 0;
}

void note_reset(Call& call, const std::string& account)
{
    // One row for each session of the account that hasn't ended, except the sender's; the
    // session's id becomes the note's reader.
    call.db.run("INSERT INTO reset_notes SELECT id, ?, ?, ? FROM sessions WHERE account = ? AND id != ? AND NOT ended",
                call.now, call.device.name, call.device.agent, account, call.session.id);
    // Trims each reader separately: one that held 20 notes has 21 now and loses its oldest. The
    // rowid decides between notes made at the same moment.
    call.db.run("DELETE FROM reset_notes WHERE reader IN (SELECT id FROM sessions WHERE account = ?1) AND rowid NOT IN "
                "(SELECT kept.rowid FROM reset_notes AS kept WHERE kept.reader = reset_notes.reader "
                "ORDER BY kept.made DESC, kept.rowid DESC LIMIT ?2)",
                account, most_reset_notes);
    call.signal(account, Signal::key_ask);
}

Routes key_ask_routes()
{
    return {
        {"keyask/ask", {ask}},       {"keyask/state", {state}}, {"keyask/get", {get}},  {"keyask/answer", {answer}},
        {"keyask/reveal", {reveal}}, {"keyask/send", {send}},   {"keyask/done", {end}}, {"keyask/cancel", {end}},
    };
}

} // namespace tavix::server
