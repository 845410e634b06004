#pragma once

#include "base/files.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace tavix::server {

/// The disk or the database failed. No route can do anything about that, so it is thrown, and the request
/// is rolled back and answered as a failure in one place.
struct StorageFailure : std::runtime_error {
    using runtime_error::runtime_error;
};

/// The idle statements of one SQL text, each prepared once and kept for the next run of that text.
using IdleStatements = std::vector<sqlite3_stmt*>;

/// One prepared statement and its current row. It goes back among the idle ones when it is done.
class Statement {
public:
    Statement(sqlite3_stmt* handle, IdleStatements& idle);

    void bind(std::string_view text);
    void bind(std::int64_t number);

    /// Moves to the next row; false after the last.
    bool step();

    /// The row as a T: its only column, or an aggregate whose members are the columns in order.
    template <typename T>
    T row() const
    {
        if constexpr (std::is_aggregate_v<T>)
            return aggregate<T>();
        else
            return Column{*this, 0};
    }

private:
    struct Column {
        const Statement& statement;
        int index;

        template <typename T>
            requires std::integral<T> || std::same_as<T, std::string>
        operator T() const
        {
            if constexpr (std::integral<T>)
                return static_cast<T>(statement.integer(index));
            else
                return statement.text(index);
        }
    };

    /// Takes one more column for as long as T has a member for it.
    template <typename T, typename... Columns>
    T aggregate(Columns... columns) const
    {
        if constexpr (requires(Column next) { T{columns..., next}; })
            return aggregate<T>(columns..., Column{*this, sizeof...(columns)});
        else
            return T{columns...};
    }

    std::int64_t integer(int column) const;
    std::string text(int column) const;

    /// Resets the statement, and keeps it for the next run of its SQL.
    struct GiveBack {
        IdleStatements* idle;
        void operator()(sqlite3_stmt* handle) const;
    };

    std::unique_ptr<sqlite3_stmt, GiveBack> m_handle;
    int m_bound = 0;
};

/// The server's SQLite file. Values reach SQL only as bound parameters.
class Database {
public:
    explicit Database(const files::Path& path);
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    ~Database();

    /// Runs several statements that take no values.
    void script(const char* sql);

    /// Runs one statement and gives the number of rows that it changed.
    std::int64_t run(std::string_view sql, const auto&... values)
    {
        prepare(sql, values...).step();
        return changes();
    }

    template <typename T>
    std::optional<T> one(std::string_view sql, const auto&... values)
    {
        auto statement = prepare(sql, values...);
        return statement.step() ? std::optional(statement.template row<T>()) : std::nullopt;
    }

    template <typename T>
    std::vector<T> all(std::string_view sql, const auto&... values)
    {
        std::vector<T> rows;
        for (auto statement = prepare(sql, values...); statement.step();)
            rows.push_back(statement.template row<T>());
        return rows;
    }

    /// The first column of the first row, 0 without one.
    std::int64_t number(std::string_view sql, const auto&... values)
    {
        return one<std::int64_t>(sql, values...).value_or(0);
    }

    /// How many statements have been run since it opened: the steps that a request took, which its answer's time
    /// follows.
    std::uint64_t statements_run() const { return m_statements; }

    /// How many of them had to be prepared, rather than run again as prepared before.
    std::uint64_t statements_prepared() const { return m_prepared; }

private:
    friend class Snapshot;
    friend class Transaction;

    Statement prepare(std::string_view sql, const auto&... values)
    {
        ++m_statements;
        Statement statement = kept_statement(sql);
        (statement.bind(values), ...);
        return statement;
    }

    /// A statement of the SQL, prepared before when one is idle. Parsing and planning it again cost more than many
    /// statements take to run, and a request may run one for each item that it brings.
    Statement kept_statement(std::string_view sql);

    std::int64_t changes() const;

    std::unique_ptr<sqlite3, int (*)(sqlite3*)> m_connection;
    std::uint64_t m_statements = 0;
    std::uint64_t m_prepared = 0;

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
    };
    /// The idle statements by their SQL, finalized before the connection closes.
    std::unordered_map<std::string, IdleStatements, TextHash, std::equal_to<>> m_idle;
};

/// Reads what the database held at one moment, whatever is written meanwhile on other connections.
class Snapshot {
public:
    explicit Snapshot(Database& database);
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    ~Snapshot();

private:
    Database& m_database;
};

/// Rolls back unless it was committed.
class Transaction {
public:
    explicit Transaction(Database& database);
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    ~Transaction();

    /// Returns once the changes are on the disk.
    void commit();

private:
    Database& m_database;
};

} // namespace tavix::server
