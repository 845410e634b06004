#pragma once

#include "base/clock.h"
#include "base/result.h"
#include "updates/version.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavix::updates {

/// The latest release, as the update manifest describes it (see docs/updates.md). Anyone who can
/// answer for the manifest's address may have written this.
struct Release {
    std::string version_text;
    Version version;
    std::optional<Instant> published;
    std::string url;
    std::string signature;
};

Result<Release> parse_manifest(std::string_view manifest);

/// Whether `release` should replace the running program, whose file was written at `installed`.
/// Another build of the same version replaces only a copy from before its publication.
bool is_newer_release(const Release& release, const Version& running, Instant installed);

} // namespace tavix::updates
