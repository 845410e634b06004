#pragma once

#include "base/result.h"

#include <string>

// The system's reasons for a failure, in the person's language. The system gives them in English alone, where a
// person reads every other text in their own.
namespace tavix::labels {

/// The reason alone, in words that follow a colon: "the disk is full". A failure that the system didn't give keeps
/// its own text.
std::string system_reason(const Error& error);

/// The failure's text with the system's reason in words: "/home/ann/plan.ics: the disk is read-only".
std::string system_text(const Error& error);

/// Why the secrets couldn't be opened or kept (see desktop/secrets.h), in words: the keyring's own are English alone.
std::string secrets_reason(const Error& error);

/// Why the desktop didn't open something (see desktop/opener.h), in words: its own are English alone.
std::string opening_reason(const Error& error);

} // namespace tavix::labels
