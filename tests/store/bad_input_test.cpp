#include "base/log.h"
#include "base/utf8.h"
#include "core/item_json.h"
#include "store_fixture.h"

#include <random>
#include <set>

namespace tavix::store {
namespace {

using testing::Not;

/// One data file: a sample of what it holds, how the program comes to read it and how it writes it.
struct DataFileCase {
    std::string_view name;
    std::string_view sample;
    std::function<void(Store&)> read;
    std::function<Result<void>(Store&)> save;
};

const DataFileCase data_files[] = {
    {"reminders.json",
     R"([{"Title":"a","Due":"2025-03-01T09:00:00","Status":"Snoozed","Repeat":"Monthly",)"
     R"("SnoozeUntil":"2025-03-01T09:05:00","Days":["Friday"],"Nth":{"N":-1,"Day":"Friday","Offset":2},)"
     R"("Interval":2,"Weekend":"Before","Hours":{"From":"09:00:00","To":"17:30:00"},"EndDate":"2030-01-01",)"
     R"("Times":3,"Alert":[15,"1d 09:00"],"Skip":["2026-03-01"],"Persistent":true,"Again":{"Every":3,"Times":4},)"
     R"("Also":[{"N":2,"Day":"Day","Offset":0,"Month":5}],"Zone":"Asia/Bangkok","Label":7,"Checklist":"c",)"
     R"("History":[["2024-03-01T09:00:00","2024-03-02T10:00:00"]],"Id":"f","Updated":5},)"
     R"({"Title":"b","Due":"2025-03-01","Kind":"Event","End":"2025-03-02","AllDay":true,"Alert":-540}])",
     [](Store&) {}, // the store reads it as it starts
     [](Store& store) {
         auto items = store.lock_items();
         items.add(test::item("2026-03-02"));
         return items.commit();
     }},
    {"deleted.json", R"([{"At":1772452800000,"Item":{"Title":"a","Due":"2026-03-02T15:00:00","Id":"a"}}])",
     [](Store& store) { store.lock_items().deleted().load(); },
     [](Store& store) { return store.lock_items().deleted().forget({"a"}); }},
    {"settings.json",
     R"({"Theme":"Dark","Language":"fr","EventAlerts":[15,"1d 09:00"],"Labels":[{"Id":1,"Name":"a"}],)"
     R"("OwnLabels":{"1":{"Tint":true}},"Window":{"X":0.5,"Y":1.0}})",
     [](Store& store) { store.settings(); },
     [](Store& store) -> Result<void> {
         TRY(store.change_settings([](Settings& settings) { settings.theme = "Light"; }));
         return {};
     }},
    {"calendars.json", R"([{"Id":10,"Name":"Holidays","Url":"u","Alerted":{"uid":"2026-03-01T09:00:00"}}])",
     [](Store& store) { store.lock_calendars(); }, [](Store& store) { return store.lock_calendars().save(); }},
    {"sync.json", R"({"Token":"t","Version":4,"Dirty":["a"],"Shares":[{"Id":"s","Key":"k"}],"Newer":[1]})",
     [](Store& store) { store.sync_state(); },
     [](Store& store) { return store.change_sync_state([](State& state) { ++state.version; }); }},
};

void PrintTo(const DataFileCase& file, std::ostream* out)
{
    *out << file.name;
}

/// Bytes of every kind: noise, and the sample cut short, with a byte changed or added, or nested deep.
std::vector<std::string> variants_of(std::string_view sample)
{
    std::mt19937 random(7);
    const auto below = [&](std::size_t limit) {
        return std::uniform_int_distribution<std::size_t>(0, limit - 1)(random);
    };
    const auto any_byte = [&] { return static_cast<char>(below(256)); };

    std::vector<std::string> all{std::string(200, '{'), "[" + std::string(sample) + "]",
                                 std::string(sample) + std::string(sample)};
    for (int round = 0; round < 30; ++round) {
        std::string noise(below(64), '\0');
        std::ranges::generate(noise, any_byte);
        all.push_back(std::move(noise));
        all.emplace_back(sample.substr(0, below(sample.size())));
        auto changed = std::string(sample);
        changed[below(changed.size())] = round % 2 == 0 ? any_byte() : "0\"[]{},:-e"[below(10)];
        all.push_back(std::move(changed));
        auto added = std::string(sample);
        added.insert(below(added.size()), 1, any_byte());
        all.push_back(std::move(added));
    }
    return all;
}

class BadInput : public StoreFixture, public testing::WithParamInterface<DataFileCase> {
protected:
    BadInput()
    {
        must(log::start({.listener = [this](std::string_view line) { m_log += line; }}));
    }
    ~BadInput() override { std::ignore = log::start({}); }

    std::string m_log;
};

// Whatever the file holds, it is either read and written back so that it reads again, or copied aside with a line in
// the log, named once to be told of, and then written over. Nothing crashes, and the sanitizers see every byte read.
TEST_P(BadInput, IsCopiedAsideOrReadsBackAfterASave)
{
    const auto& file = GetParam();
    const auto path = folder / file.name;
    const auto bad = files::with_suffix(path, ".bad");
    for (const auto& bytes : variants_of(file.sample)) {
        put(file.name, bytes);
        restart();
        file.read(*store);

        file.read(*store);
        if (exists(bad.filename().string())) {
            EXPECT_EQ(must(files::read(bad)), bytes);
            EXPECT_THAT(m_log, HasSubstr("unreadable " + path.string()));
            auto told = store->take_files_set_aside();
            std::ranges::copy(store->take_files_read_in_part(), std::back_inserter(told));
            EXPECT_THAT(told, ElementsAre(path));
        } else {
            EXPECT_THAT(m_log, Not(HasSubstr("unreadable"))) << testing::PrintToString(bytes);
        }
        EXPECT_THAT(store->take_files_set_aside(), IsEmpty());
        EXPECT_THAT(store->take_files_read_in_part(), IsEmpty());
        EXPECT_TRUE(file.save(*store)) << testing::PrintToString(bytes);

        must(files::remove(bad));
        m_log.clear();
        restart();
        file.read(*store);
        EXPECT_FALSE(exists(bad.filename().string()))
            << "what was written does not read back, from " << testing::PrintToString(bytes);
        EXPECT_THAT(m_log, Not(HasSubstr("unreadable")));

        must(files::remove(bad));
        must(files::remove(path));
        m_log.clear();
    }
}

using Lists = StoreFixture;

// An element that can't be read hides none of the others. The file as it was is kept aside and told of as read in
// part, once: what was read takes its place.
TEST_F(Lists, LeaveOutOnlyTheElementsThatCannotBeRead)
{
    const struct {
        std::string_view name;
        std::string_view bytes;
        std::function<std::vector<std::string>(Store&)> names;
    } lists[]{
        {"deleted.json",
         R"([{"At":1772452800000,"Item":{"Title":"kept","Due":"2026-03-02T15:00:00","Id":"a"}},)"
         R"({"At":"yesterday","Item":{"Title":"bad","Due":"2026-03-02T15:00:00","Id":"b"}}])",
         [](Store& store) {
             std::vector<std::string> titles;
             for (const auto& gone : store.lock_items().deleted().load())
                 titles.emplace_back(gone.item["Title"].text());
             return titles;
         }},
        {"calendars.json", R"([{"Id":10,"Name":"kept","Url":"u"},{"Id":"eleven","Name":"bad","Url":"v"}])",
         [](Store& store) {
             std::vector<std::string> names;
             for (const auto& calendar : store.lock_calendars())
                 names.push_back(calendar.name);
             return names;
         }},
    };
    for (const auto& list : lists) {
        put(list.name, list.bytes);
        restart();
        EXPECT_THAT(list.names(*store), ElementsAre("kept")) << list.name;
        EXPECT_EQ(bytes_of(fmt::format("{}.bad", list.name)), list.bytes);
        EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(folder / list.name));
        EXPECT_THAT(store->take_files_set_aside(), IsEmpty());

        restart();
        EXPECT_THAT(list.names(*store), ElementsAre("kept")) << list.name;
        EXPECT_THAT(store->take_files_read_in_part(), IsEmpty()) << list.name;
    }
}

// A file cut short, or with a stray byte, a bad letter or a run of zeros somewhere in it, hides only the rows that the
// damage falls into: each whole row before and after it is taken, and the file as it was is kept aside.
TEST_F(Lists, TakeEveryWholeRowOfAFileDamagedAnywhere)
{
    for (const auto* title : {"a", "b", "c", "d", "e", "f"})
        add(title);
    const auto whole = bytes_of("reminders.json");
    std::set<std::string> whole_ids;
    for (const auto& entry : store->lock_items())
        whole_ids.insert(*entry.item.id);
    const auto at = [&](std::string_view title) { return whole.find(fmt::format(R"("Title": "{}")", title)); };
    const auto replaced = [&](std::size_t from, std::size_t count, std::string_view by) {
        return std::string(whole).replace(from, count, by);
    };
    const auto row_start = [&](std::string_view title) { return whole.rfind('{', at(title)); };
    const auto row_end = [&](std::string_view title) { return whole.find("\r\n  }", at(title)) + 4; };
    // The same file after a later change, which went to a row's copy that the damage doubled.
    const auto renamed_b = [&] {
        const auto stamp = whole.find(R"("Updated": )", at("b")) + 11;
        const auto digits = whole.find_first_not_of("0123456789", stamp) - stamp;
        return std::string(whole)
            .replace(stamp, digits, std::to_string(std::stoll(whole.substr(stamp, digits)) + 1))
            .replace(at("b"), 12, R"("Title": "b2")");
    }();
    // As a person or another program may write it: no layout to tell where a row begins.
    const auto unlaid = json::to_text(must(json::from_text<std::vector<core::Item>>(utf8::without_marks(whole))));
    const struct {
        std::string_view damage;
        std::string bytes;
        std::vector<std::string> kept;
    } cases[]{
        {"cut inside a row", whole.substr(0, at("d") + 5), {"a", "b", "c"}},
        {"cut after a row", whole.substr(0, row_end("c") + 1), {"a", "b", "c"}},
        {"a byte that is no UTF-8", replaced(at("c") + 10, 1, "\xFF"), {"a", "b", "d", "e", "f"}},
        {"a NUL", replaced(at("c") + 10, 0, std::string(1, '\0')), {"a", "b", "d", "e", "f"}},
        {"a quote lost", replaced(at("c") + 11, 1, "'"), {"a", "b", "d", "e", "f"}},
        {"an opening brace lost", replaced(row_start("c"), 1, " "), {"a", "b", "d", "e", "f"}},
        {"a closing brace lost", replaced(row_end("c"), 1, " "), {"a", "b", "d", "e", "f"}},
        {"a run of zeros over rows",
         replaced(at("b"), at("d") - at("b"), std::string(at("d") - at("b"), '\0')),
         {"a", "e", "f"}},
        {"zeros after the end", whole + std::string(4096, '\0'), {"a", "b", "c", "d", "e", "f"}},
        {"the file twice", whole + whole, {"a", "b", "c", "d", "e", "f"}},
        {"cut, then written whole after it with b renamed",
         whole.substr(0, at("d") + 5) + renamed_b,
         {"a", "b2", "c", "d", "e", "f"}},
        {"with b renamed and cut, then written whole as it was before",
         renamed_b.substr(0, at("d") + 5) + whole,
         {"a", "b2", "c", "d", "e", "f"}},
        {"a comma too many", replaced(row_end("f") + 1, 0, ","), {"a", "b", "c", "d", "e", "f"}},
        {"cut short without layout", unlaid.substr(0, unlaid.find(R"("Title":"e")")), {"a", "b", "c", "d"}},
    };
    for (const auto& damaged : cases) {
        put("reminders.json", damaged.bytes);
        restart();
        EXPECT_EQ(titles(), damaged.kept) << damaged.damage;
        // A row that shows twice is one item still, not a second one to sync under a new id.
        for (const auto& entry : store->lock_items())
            EXPECT_TRUE(whole_ids.contains(*entry.item.id)) << damaged.damage;
        EXPECT_EQ(bytes_of("reminders.json.bad"), damaged.bytes) << damaged.damage;
        EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(store->items_path())) << damaged.damage;
        restart();
        EXPECT_EQ(titles(), damaged.kept) << damaged.damage;
        EXPECT_THAT(store->take_files_read_in_part(), IsEmpty()) << damaged.damage;
        must(files::remove(folder / "reminders.json.bad"));
    }

    // The same holds for every list that the store keeps, and for the settings' keys and labels.
    const auto first = store->lock_items().entries().front().number;
    remove(first);
    remove(ItemNumber{first.value + 1});
    const auto deleted = bytes_of("deleted.json");
    for (const auto& bytes :
         {deleted.substr(0, deleted.rfind("Title")), deleted.substr(0, deleted.rfind("Title")) + deleted}) {
        must(files::remove(folder / "deleted.json.bad"));
        put("deleted.json", bytes);
        restart();
        EXPECT_EQ(store->lock_items().deleted().load().size(), bytes.size() < deleted.size() ? 1U : 2U);
        EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(store->deleted_path()));
    }

    must(store->change_settings([](Settings& settings) {
        settings.theme = "Dark";
        settings.labels = {Label{.id = core::LabelId{1}, .name = "Work"},
                           Label{.id = core::LabelId{2}, .name = "Home"}};
        settings.reminder_times = {480, 720, 1080};
    }));
    // The labels are records, each whole or not; the quick times are one value, which in part would offer others.
    auto settings = bytes_of("settings.json");
    settings.replace(settings.find("720"), 3, std::string(3, '\0'));
    put("settings.json", settings.substr(0, settings.find("Home")));
    restart();
    EXPECT_EQ(store->settings().theme, "Dark");
    const auto named = [](std::string_view name) { return testing::Contains(testing::Field(&Label::name, name)); };
    EXPECT_THAT(store->settings().labels, testing::AllOf(named("Work"), Not(named("Home"))));
    EXPECT_EQ(store->settings().reminder_times, std::nullopt);
    EXPECT_THAT(store->take_files_read_in_part(), ElementsAre(store->settings_path()));

    // The looks of the labels are records too, by the label's id; a window's place is one value.
    must(store->change_settings([](Settings& settings) {
        settings.labels = {Label{.id = core::LabelId{1}, .name = "Work"}, Label{.id = core::LabelId{2}, .name = "Home"},
                           Label{.id = core::LabelId{3}, .name = "Club"}};
        settings.own_labels = {{core::LabelId{1}, {.color = "sky"}},
                               {core::LabelId{2}, {.color = "rose"}},
                               {core::LabelId{3}, {.color = "mint"}}};
        settings.window = Place{.monitor_left = 10, .monitor_top = 20};
    }));
    settings = bytes_of("settings.json");
    const auto look = [&](std::string_view id) { return settings.find(fmt::format("\"{}\": {{", id)); };
    const auto window = settings.find(R"("MonitorTop": 20)") + 14;
    const std::pair<std::string_view, std::string> looks[]{
        {"zeros in a look", std::string(settings).replace(settings.find("rose"), 2, std::string(2, '\0'))},
        // Its line break went too: what is left of it looks like a member of the looks.
        {"zeros over a look's opening brace", std::string(settings).replace(look("2") + 3, 8, std::string(8, '\0'))},
        {"a quote where a look's line starts", std::string(settings).replace(look("2") - 4, 1, "\"")},
        {"a key that is no label's", std::string(settings).replace(look("2") + 1, 1, "x")},
    };
    for (const auto& [damage, bytes] : looks) {
        put("settings.json", std::string(bytes).replace(window, 2, std::string(2, '\0')));
        restart();
        EXPECT_EQ(store->settings().own_labels,
                  (OwnLabels{{core::LabelId{1}, {.color = "sky"}}, {core::LabelId{3}, {.color = "mint"}}}))
            << damage;
        EXPECT_EQ(store->settings().window, std::nullopt) << damage;
        EXPECT_EQ(store->settings().labels.size(), 3U) << damage;
        must(files::remove(folder / "settings.json.bad"));
    }
}

INSTANTIATE_TEST_SUITE_P(DataFiles, BadInput, testing::ValuesIn(data_files), [](const auto& info) {
    return std::string(info.param.name.substr(0, info.param.name.find('.')));
});

} // namespace
} // namespace tavix::store
