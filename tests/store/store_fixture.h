/*
 * Gives the store's tests a real store on real files, with time and keyring in the test's hands.
 * Tests write files with put() and call restart() to have a new store read them, while the folder,
 * the clock and the keyring's contents live on. The helpers for items lock the list, change it and
 * commit in one step.
 */
#pragma once

#include "base/files.h"
#include "store/store.h"
#include "support/conventions.h"
#include "support/file_faults.h"
#include "support/items.h"
#include "support/temp_folder.h"
#include "support/test_keyring.h"

#include <gmock/gmock.h>

namespace tavix::store {

using test::error_of;
using test::must;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

/// A store on a temporary folder, a manual clock and a keyring that the test can lock.
class StoreFixture : public testing::Test {
protected:
    // Noon UTC on 2026-03-02, the day on which add() puts its reminders. The clock stays there
    // unless a test moves it.
    static constexpr std::int64_t start_ms = 1'772'452'800'000;

    StoreFixture() { restart(); }

    void restart(const std::filesystem::path& older_file = {})
    {
        // The store was given *secrets, which the next line destroys and builds anew, so the store
        // has to go first.
        store.reset();
        secrets.emplace(folder.path(), std::make_unique<test::TestKeyring>(keyring));
        store.emplace(folder.path(), clock, *secrets);
        store->on_commit([this](std::size_t open) { announced.push_back(open); });
        store->load_items(older_file);
    }

    void put(std::string_view name, std::string_view bytes) const { must(files::replace(folder / name, bytes)); }
    std::string bytes_of(std::string_view name) const { return must(files::read(folder / name)); }
    bool exists(std::string_view name) const { return std::filesystem::exists(folder / name); }

    void sign_in()
    {
        must(store->change_sync_state([](State& state) { state.token = "the-token"; }));
    }

    /// Adds a reminder and commits.
    ItemNumber add(const std::string& title, std::string_view members = {})
    {
        auto items = store->lock_items();
        auto& entry = items.add(test::item("2026-03-02T15:00", members));
        entry.item.title = title;
        must(items.commit());
        return entry.number;
    }

    // The number must be in the list, as the result of find() is used unchecked. The entry isn't
    // touched after the callback, which may therefore remove it.
    void change(ItemNumber number, const std::function<void(ItemList&, ItemEntry&)>& how)
    {
        auto items = store->lock_items();
        how(items, *items.find(number));
        must(items.commit());
    }

    void remove(ItemNumber number)
    {
        change(number, [&](ItemList& items, ItemEntry&) { items.remove(number); });
    }

    // The lock lasts until the end of the statement, so the item is copied while it is held.
    core::Item item(ItemNumber number) { return store->lock_items().find(number)->item; }

    std::vector<std::string> titles()
    {
        std::vector<std::string> all;
        for (const auto& entry : store->lock_items())
            all.push_back(entry.item.title);
        return all;
    }

    test::Conventions conventions{Language::English};
    test::TempFolder folder;
    test::KeyringContents keyring;
    ManualClock clock{from_unix_ms(start_ms)};
    std::optional<desktop::SealedSecrets> secrets;
    std::optional<Store> store;
    /// The open count of each commit.
    std::vector<std::size_t> announced;
};

} // namespace tavix::store
