#pragma once

#include "server/call.h"

#include <map>

namespace tavix::server {

enum class Access {
    Anyone,
    SignedIn,
    Either, ///< A token is checked when there is one.
};

struct Route {
    Reply (*handler)(Call&);
    Access access = Access::SignedIn;
};

/// The POST routes by their path below /api/. Where the body's "do" selects among several, the name is
/// "path/do".
using Routes = std::map<std::string_view, Route>;

Routes sign_in_routes();
Routes reset_routes();
Routes key_routes();
Routes profile_routes();
Routes session_routes();
Routes two_step_routes();
Routes passkey_routes();
Routes key_ask_routes();
Routes sync_routes();
Routes owner_routes();
Routes member_routes();
Routes invitation_routes();
Routes export_routes();

/// GET /api/ics/OWNER/SECRET.ics. Answered with what was kept, or else left to a build (`Call::calendar_job`).
Reply calendar_feed(Call& call, std::string_view owner, std::string_view file);

/// The calendar of a job, read on a connection of its own to the database: for any thread. Nothing when the share
/// or its address went while the job waited. Throws StorageFailure.
std::optional<std::string> build_calendar(const files::Path& database, const CalendarJob& job);

/// Keeps what a job built, and answers its fetch with it.
Response keep_calendar(CalendarBuilds& calendars, const CalendarJob& job, std::string body);

/// GET /api/export/OWNER/SECRET
Reply download_export(Call& call, std::string_view owner, std::string_view secret);

/// GET /invite/texts.json: in each language, every text that the invitation page shows.
Reply guest_texts();

} // namespace tavix::server
