#pragma once

#include "base/text.h"
#include "commands/editing/draft.h"
#include "support/file_faults.h"
#include "support/items.h"
#include "support/rig.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tavix::test {

inline json::Value parsed(std::string_view text)
{
    return must(json::parse(text));
}

/// An object with some members replaced: `with(draft, R"("hour":"09")")`.
inline json::Value with(json::Value object, std::string_view members)
{
    const auto changes = parsed(fmt::format("{{{}}}", members));
    for (const auto& [key, value] : *changes.as_object())
        (*object.as_object())[key] = value;
    return object;
}

/// Whether an object has these members, whatever else it has.
inline testing::AssertionResult has(const json::Value& object, std::string_view members)
{
    if (with(object, members) == object)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << json::to_text(object) << "\nlacks " << members;
}

/// The engine with shorthands for what the form does. It is Monday, 2 March 2026, at noon.
class FormRig : public Rig {
public:
    using Rig::Rig;

    ItemNumber add_item(std::string due, std::string_view members = {})
    {
        auto added = test::item(std::move(due), members);
        if (added.title.empty())
            added.title = "Tea";
        return add(std::move(added));
    }

    /// Opens the form with these arguments of `open_form`, and gives its state.
    Result<json::Value> open(std::string_view arguments = {})
    {
        TRY(call("open_form", *with(parsed(R"({"copy":false})"), arguments).as_object()));
        return call("form_open");
    }

    /// A new reminder's draft, titled and at 15:00 to 16:00 today, with some members changed.
    json::Value draft(std::string_view changes = {})
    {
        return with(with(must(open(R"("day":"2026-03-02","hour":15)"))["draft"], R"("title":"Tea")"), changes);
    }

    Result<json::Value> save(const json::Value& form, std::string_view changes = {})
    {
        return call("form_save", json::Object{{"id", form["id"]},
                                              {"draft", with(form["draft"], changes)},
                                              {"scope", form["scope"]},
                                              {"at", form["at"]}});
    }

    /// Calls a command that takes a draft and further arguments.
    Result<json::Value> call_with(std::string_view command, json::Value draft, std::string_view arguments = {})
    {
        return call(command, *with(json::Object{{"draft", std::move(draft)}}, arguments).as_object());
    }

    std::vector<core::Item> items()
    {
        std::vector<core::Item> copies;
        for (const auto& entry : store().lock_items())
            copies.push_back(entry.item);
        return copies;
    }

    /// The stored form of the item at that position.
    json::Value row(std::size_t position) { return core::item_to_json(items().at(position)); }

    /// The last undo notice since the events were last taken, or null.
    json::Value notice()
    {
        json::Value last;
        for (const auto& event : take_events()) {
            if (event.name == "undoable")
                last = parsed(event.payload);
        }
        return last;
    }

    void undo(const json::Value& notice) { must(call("undo", json::Object{{"id", notice["id"]}})); }

    void receive_share(std::string id, std::string mode)
    {
        must(store().change_sync_state([&](store::State& state) {
            state.shares.push_back({.id = id, .owner = "Bo", .mode = mode, .name = "Team", .alerts = mode != "view"});
        }));
    }
};

} // namespace tavix::test
