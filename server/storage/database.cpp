/*
 * Wraps one SQLite connection and turns its failures into StorageFailure. Each query takes an idle
 * statement of its exact SQL text or prepares one, binds its values in order, steps through the
 * rows, and gives the statement back when the Statement object is destroyed. Every Statement must
 * therefore be gone before its Database. Snapshot and Transaction both begin a transaction on that
 * one connection, so neither can be opened inside the other.
 */
#include "server/storage/database.h"

#include <sqlite3.h>

namespace tavix::server {

namespace {

constexpr int busy_timeout_ms = 5000;

void check(int code)
{
    if (code != SQLITE_OK)
        throw StorageFailure(sqlite3_errstr(code));
}

} // namespace

Statement::Statement(sqlite3_stmt* handle, IdleStatements& idle)
    : m_handle(handle, GiveBack{&idle})
{}

void Statement::GiveBack::operator()(sqlite3_stmt* handle) const
{
    // Without the reset, a run that stopped before its last row would keep its read open. The
    // result code only repeats a failure that step() has already thrown, so it is not checked.
    sqlite3_reset(handle);
    sqlite3_clear_bindings(handle);
    idle->push_back(handle);
}

void Statement::bind(std::string_view text)
{
    const auto* const bytes = text.empty() ? "" : text.data(); // a null pointer would bind NULL
    check(sqlite3_bind_text64(m_handle.get(), ++m_bound, bytes, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
}

void Statement::bind(std::int64_t number)
{
    check(sqlite3_bind_int64(m_handle.get(), ++m_bound, number));
}

bool Statement::step()
{
    const auto code = sqlite3_step(m_handle.get());
    if (code != SQLITE_ROW && code != SQLITE_DONE)
        throw StorageFailure(sqlite3_errmsg(sqlite3_db_handle(m_handle.get())));
    return code == SQLITE_ROW;
}

std::int64_t Statement::integer(int column) const
{
    return sqlite3_column_int64(m_handle.get(), column);
}

std::string Statement::text(int column) const
{
    // The text is fetched before its size, since fetching may convert the value and change the
    // byte count. NULL reads as an empty string.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_handle.get(), column));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(m_handle.get(), column))) : "";
}

Database::Database(const files::Path& path)
    : m_connection(nullptr, sqlite3_close)
{
    sqlite3* connection = nullptr;
    const auto code = sqlite3_open(path.c_str(), &connection);
    // SQLite usually hands out a connection even when opening fails, so it is owned before the
    // check can throw.
    m_connection.reset(connection);
    check(code);
    files::make_private(path); // its journal files copy this mode
    check(sqlite3_busy_timeout(connection, busy_timeout_ms));
    script("PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; PRAGMA foreign_keys = ON; PRAGMA secure_delete = ON");
}

Database::~Database()
{
    // SQLite refuses to close a connection that still has statements, and m_connection closes only
    // after this body.
    for (const auto& [sql, idle] : m_idle) {
        for (auto* const handle : idle)
            sqlite3_finalize(handle);
    }
}

Statement Database::kept_statement(std::string_view sql)
{
    auto place = m_idle.find(sql);
    if (place == m_idle.end())
        place = m_idle.emplace(std::string(sql), IdleStatements()).first;
    // The Statement keeps this reference after the call; an unordered_map leaves it valid when
    // other texts are added.
    auto& idle = place->second;
    if (!idle.empty()) {
        auto* const handle = idle.back();
        idle.pop_back();
        return {handle, idle};
    }
    sqlite3_stmt* handle = nullptr;
    if (sqlite3_prepare_v3(m_connection.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &handle, nullptr) != SQLITE_OK)
        throw StorageFailure(sqlite3_errmsg(m_connection.get()));
    ++m_prepared;
    return {handle, idle};
}

void Database::script(const char* sql)
{
    if (sqlite3_exec(m_connection.get(), sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw StorageFailure(sqlite3_errmsg(m_connection.get()));
}

std::int64_t Database::changes() const
{
    return sqlite3_changes64(m_connection.get());
}

Snapshot::Snapshot(Database& database)
    : m_database(database)
{
    // A deferred transaction takes no lock: its first read fixes what the rest see.
    database.script("BEGIN DEFERRED");
}

Snapshot::~Snapshot()
{
    auto* const connection = m_database.m_connection.get();
    if (!sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
}

Transaction::Transaction(Database& database)
    : m_database(database)
{
    // Takes the write lock at once, waiting up to busy_timeout_ms, so that what is read here still
    // holds when it is written.
    database.script("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // After a commit, or when SQLite has rolled back by itself, autocommit is on again and there
    // is nothing to undo.
    auto* const connection = m_database.m_connection.get();
    if (!sqlite3_get_autocommit(connection))
        sqlite3_exec(connection, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit()
{
    m_database.script("COMMIT");
}

} // namespace tavix::server
