#include "server/storage/database.h"
#include "support/temp_folder.h"

#include <gmock/gmock.h>

namespace tavix::server {
namespace {

// A statement is kept for the next run of its SQL, which may be another account's request. Whatever a run left, a
// row not read to its end, a value bound, a bind or a step that failed, the next run sees its own values alone.
TEST(KeptStatements, RunEachTimeWithTheirOwnValuesWhateverTheRunBeforeLeft)
{
    const test::TempFolder folder;
    Database database(folder / "kept.db");
    database.script("CREATE TABLE notes (account TEXT NOT NULL, text TEXT NOT NULL UNIQUE)");
    constexpr std::string_view add = "INSERT INTO notes VALUES (?, ?)";
    constexpr std::string_view first_of = "SELECT text FROM notes WHERE account = ? ORDER BY text";
    constexpr std::string_view both = "SELECT coalesce(?1, '-') || ' ' || coalesce(?2, '-')";

    database.run(add, "ann", "ann's first");
    database.run(add, "ann", "ann's second");
    EXPECT_THROW(database.run(add, "ben", "ann's first"), StorageFailure);
    EXPECT_EQ(database.run(add, "ben", "ben's"), 1);
    EXPECT_EQ(database.all<std::string>("SELECT account || ': ' || text FROM notes ORDER BY rowid"),
              (std::vector<std::string>{"ann: ann's first", "ann: ann's second", "ben: ben's"}));

    EXPECT_EQ(database.one<std::string>(first_of, "ann"), "ann's first");
    EXPECT_EQ(database.one<std::string>(first_of, "ben"), "ben's");

    EXPECT_EQ(database.one<std::string>(both, "ann", "secret"), "ann secret");
    EXPECT_EQ(database.one<std::string>(both, "ben"), "ben -");
    EXPECT_THROW(database.one<std::string>(both, "ann", "secret", "one too many"), StorageFailure);
    EXPECT_EQ(database.one<std::string>(both), "- -");
    EXPECT_EQ(database.statements_prepared(), 4U);
}

} // namespace
} // namespace tavix::server
