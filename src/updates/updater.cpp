/*
 * Runs the self-update in steps that tick() takes. run_update fetches the manifest, downloads a
 * newer release and verifies it; the package then waits in m_verified until no window is visible,
 * and install puts it in place of the executable and starts the successor. A signature that
 * doesn't verify gets a second attempt on the next tick, and if that one doesn't verify either,
 * the release goes to m_refused, from where open_update can hand its address to the browser. Only
 * m_refused is guarded by a mutex; the schedule and the package belong to the thread that calls
 * tick().
 */
#include "updates/updater.h"

#include "base/build_id.h"
#include "base/build_settings.h"
#include "base/files.h"
#include "base/log.h"
#include "base/url.h"
#include "calendars/http_client.h"
#include "desktop/desktop.h"
#include "desktop/product.h"
#include "desktop/web_address.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "updates/signature.h"

#include <cstdlib>
#include <utility>

namespace tavix::updates {
namespace {

using namespace std::chrono_literals;

constexpr auto check_interval = 6h;
constexpr auto manifest_timeout = 30s;
constexpr auto package_timeout = 30min;
constexpr int no_content = 204;

Instant last_written(const std::filesystem::path& file)
{
    std::error_code error;
    const auto time = std::filesystem::last_write_time(file, error);
    // An unreadable time becomes the epoch, so any later publication date counts as newer than
    // this file.
    return error ? Instant{} : std::chrono::floor<std::chrono::seconds>(std::chrono::file_clock::to_sys(time));
}

// False if either address can't be parsed. The order of the arguments matters: only `left`, the
// address in question, is turned away for carrying credentials.
bool have_same_origin(std::string_view left, std::string_view right)
{
    const auto left_url = Url::parse(left);
    const auto right_url = Url::parse(right);
    // A browser ends the host at a backslash, where we would read on to an "@".
    return left_url && right_url && !left_url->has_credentials && left_url->origin() == right_url->origin();
}

void log_failure(const Result<void>& outcome)
{
    if (!outcome)
        log::updates.info("update: {}", outcome.error().text);
}

} // namespace

// The joined running_version must be one that parse_version can read, or every check ends in an
// error before anything is fetched.
Channel Channel::of_this_build()
{
    const char* const manifest_url = std::getenv("TAVIX_UPDATES");
    return {
        .running_version = fmt::format("{}+{}", build_settings::version, build_settings::build_id),
        .manifest_url = manifest_url ? manifest_url : desktop::server_base() + "/desktop/latest.json",
        .public_key = std::string(build_settings::update_key),
    };
}

Updater::Updater(Channel channel, const Clock& clock, store::Store& store, desktop::Desktop& desktop,
                 std::function<bool()> any_window_visible)
    : m_channel(std::move(channel))
    , m_clock(clock)
    , m_store(store)
    , m_desktop(desktop)
    , m_any_window_visible(std::move(any_window_visible))
{}

void Updater::tick()
{
    if (m_channel.public_key.empty())
        return;

    // An empty m_next_check compares as earlier than any time, so the first tick checks at once. A
    // second attempt doesn't wait for the interval.
    if (!m_verified && (m_next_attempt == Attempt::Second || m_clock.steady() >= m_next_check)) {
        // The attempt is reset before the run, since run_update may set it to Second and that must
        // last until the next tick. A download that fails leaves it at First, and so waits the
        // full six hours.
        log_failure(run_update(std::exchange(m_next_attempt, Attempt::First)));
        m_next_check = m_clock.steady() + check_interval;
    }
    // Not an else: a package verified just above is installed in the same tick if no window is
    // visible. Otherwise it is kept, and no new check is made while it waits.
    if (m_verified && !m_any_window_visible()) {
        // m_verified is emptied before the install, so a package that can't be installed isn't
        // tried again every minute; the next check fetches it anew.
        log_failure(install(*std::exchange(m_verified, std::nullopt)));
        m_next_check = m_clock.steady() + check_interval;
    }
}

bool Updater::update_refused() const
{
    return refused_release().has_value();
}

Result<void> Updater::open_update() const
{
    const auto release = refused_release();
    if (!release)
        return fail("no update to download");
    // Nothing vouches for this address: its release is the one that failed the signature check.
    if (!desktop::is_web_address(release->url) || !have_same_origin(release->url, m_channel.manifest_url))
        return fail(labels::tr("That isn't a web address."));
    if (auto opened = m_desktop.opener.open_link(release->url); !opened) {
        log::updates.error("update: {}", opened.error().text);
        return fail(labels::trf("The desktop didn't open it ({0}).", labels::opening_reason(opened.error())));
    }
    return {};
}

Result<void> Updater::run_update(Attempt attempt)
{
    const auto release = TRY(find_newer_release());
    if (!release)
        return {};
    if (attempt == Attempt::First) {
        // A release already refused is neither downloaded nor announced again: after 1.3.0 is
        // refused, later checks stop here until the manifest names another version text. The
        // second attempt skips this test.
        if (const auto refused = refused_release(); refused && refused->version_text == release->version_text)
            return {};
        log::updates.info("update: {} found (this is {})", release->version_text, m_channel.running_version);
    }

    auto package = TRY(get(release->url, package_timeout)).body;
    const auto verified = verify_signature(package, release->signature, m_channel.public_key);
    if (verified) {
        m_verified = Package{release->version_text, std::move(package)};
    } else if (attempt == Attempt::First) {
        // The manifest and the package may have been fetched in the middle of a release.
        log::updates.info("update: its signature isn't this copy's key's ({}): again in a minute",
                          verified.error().text);
        m_next_attempt = Attempt::Second;
    } else {
        refuse(*release, verified.error());
    }
    return {};
}

Result<std::optional<Release>> Updater::find_newer_release() const
{
    const auto running = parse_version(m_channel.running_version);
    if (!running)
        return fail("{} isn't a version", m_channel.running_version);

    const auto answer = TRY(get(m_channel.manifest_url, manifest_timeout));
    // Status 204 has no body, so it must be caught before parse_manifest, which would report the
    // empty text as an error.
    if (answer.status == no_content)
        return std::nullopt;
    auto release = TRY(parse_manifest(answer.body));
    if (!is_newer_release(release, *running, last_written(m_desktop.process.executable())))
        return std::nullopt;
    return release;
}

Result<http::Response> Updater::get(const std::string& url, std::chrono::seconds timeout) const
{
    // A proxy setting that cannot be used must not keep updates away for good.
    const auto client = calendars::http_client(m_store, timeout).value_or(http::Client{.timeout = timeout});
    auto answer = client.send({.url = url});
    if (!answer)
        return fail(answer.error().text);
    if (!answer->is_success())
        return fail("the server answered {}", answer->status);
    return *std::move(answer);
}

void Updater::refuse(const Release& release, const Error& reason)
{
    log::updates.warn("update: {} isn't signed with this copy's key ({}): to download by hand", release.version_text,
                      reason.text);
    {
        // The lock covers the assignment alone and is released before the notification is sent.
        const std::scoped_lock lock(m_refused_mutex);
        m_refused = release;
    }
    m_desktop.notifier.notify(
        labels::desktop_text(labels::tr("Tavix can't update itself")),
        labels::desktop_text(
            labels::tr("A new version is out: download it in Settings, About, and install it over this one.")));
}

// Returns a copy, so that callers can go on using the release without the lock while the update
// thread replaces it.
std::optional<Release> Updater::refused_release() const
{
    const std::scoped_lock lock(m_refused_mutex);
    return m_refused;
}

Result<void> Updater::install(const Package& package)
{
    log::updates.info("update: installing {}", package.version);
    log::flush();

    const auto executable = m_desktop.process.executable();
    std::error_code error;
    const auto mode = std::filesystem::status(executable, error).permissions();
    if (error)
        return fail("{}: {}", executable.string(), error.message());

    // The order matters: the successor starts from the replaced file, and this process leaves its
    // loop only once the successor has started. If the start fails, this process runs on with the
    // new file already in place.
    TRY(files::replace(executable, package.bytes, mode));
    TRY(m_desktop.process.start_successor());
    m_desktop.loop.exit(0);
    return {};
}

} // namespace tavix::updates
