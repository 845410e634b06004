/*
 * Turns the update manifest's JSON into a Release and judges whether that release should replace
 * the running program. Manifest holds the fields as plain text; parse_manifest then reads the
 * version and any date out of them, and the first that fails ends it with an error. The address
 * and the signature pass through as given.
 */
#include "updates/release.h"

#include "base/json.h"

#include <cctz/time_zone.h>

namespace tavix::updates {
namespace {

struct Manifest {
    std::string version;
    std::optional<std::string> published;
    std::string url;
    std::string signature;

    static constexpr auto json_form()
    {
        return json::record("Manifest", json::required("version", &Manifest::version),
                            json::sparse("published", &Manifest::published), json::required("url", &Manifest::url),
                            json::required("signature", &Manifest::signature));
    }
};

Result<Instant> parse_instant(const std::string& text)
{
    cctz::time_point<cctz::seconds> instant;
    // The offset is applied, so 12:00:00+02:00 becomes 10:00:00 UTC.
    if (!cctz::parse("%Y-%m-%dT%H:%M:%E*S%Ez", text, cctz::utc_time_zone(), &instant) ||
        std::chrono::abs(instant.time_since_epoch()) > std::chrono::years(10'000))
        return fail("{} isn't a date and time", text);
    return instant;
}

} // namespace

Result<Release> parse_manifest(std::string_view manifest)
{
    const auto given = TRY(json::from_text<Manifest>(manifest));
    const auto version = parse_version(given.version);
    if (!version)
        return fail("{} isn't a version", given.version);

    Release release{.version_text = given.version, .version = *version, .url = given.url, .signature = given.signature};
    if (given.published)
        release.published = TRY(parse_instant(*given.published));
    return release;
}

bool is_newer_release(const Release& release, const Version& running, Instant installed)
{
    if (const auto order = compare_precedence(release.version, running); order != 0)
        return order > 0;
    // Builds have no order, so the dates decide: a file written at 10:00 isn't replaced by a build
    // published at 09:00, nor by one without a date.
    return release.version.build != running.build && release.published && installed < *release.published;
}

} // namespace tavix::updates
