#pragma once

#include <cstdint>

namespace tavix::server {

class Database;

/// Makes the tables of a new database. Refuses one that a newer server has written.
void prepare_tables(Database& database);

/// Deletes what has run out: idle devices, codes, asks for the key, invitations and exports.
void forget_expired(Database& database, std::int64_t now);

} // namespace tavix::server
