#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string_view>

namespace tavix::test {

/// A connection to this port of 127.0.0.1, which gives up on the server after ten seconds; -1 where nothing listens
/// or it is not taken.
int connect_to(std::uint16_t port);

/// Connects and at once resets the connection, as a flood of them does.
void reset_connection(std::uint16_t port);

/// Sends the bytes, and gives the status of the answer.
int status_of(int socket, std::string_view sent);

/// The status of the answer that comes next: 0 for none.
int status_of(int socket);

/// How many files the process holds open.
std::size_t open_files(pid_t process);

} // namespace tavix::test
