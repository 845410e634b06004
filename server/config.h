#pragma once

#include "base/files.h"
#include "server/guesses.h"

#include <optional>
#include <string>

namespace tavix::server {

struct Config {
    files::Path data;                                 ///< The folder of the database and the server's key.
    std::optional<files::Path> mail;                  ///< Where each e-mail becomes a file; without it none is sent.
    std::string public_url;                           ///< The address that clients use, without a final slash.
    std::size_t guess_memory = Guesses::most_entries; ///< Subjects that anyone may name whose counts are kept.
    int sign_ups = 1'000; ///< Sign-ups in ten minutes: codes mailed, or where no mail is sent, accounts made.
    /// Values that a request's body may hold, as many as the program reads in an answer: each costs the server some
    /// 60 bytes while it is read, however short, so that 128 MB of zeros would take gigabytes and seconds.
    std::size_t most_body_values = 8'000'000;
    /// What one sync answer holds of the items due, in bytes and in values: the rest follows in the next. Far below
    /// the room for large answers and the values that the program reads in one, which the items that members of a
    /// shared label put into the owner's account could otherwise outgrow for good.
    std::size_t largest_items_answer = 64 * 1024 * 1024;
    std::size_t most_items_answer_values = 2'000'000;
};

} // namespace tavix::server
