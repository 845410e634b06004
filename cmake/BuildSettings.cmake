# What a distributor may change with -D. The code reads these from base/build_settings.h, and the build id from
# base/build_id.h.

set(TAVIX_DEFAULT_SERVER "http://localhost:47820" CACHE STRING "The sync server used when TAVIX_SERVER is unset")
set(TAVIX_TRACE_URL "https://www.cloudflare.com/cdn-cgi/trace" CACHE STRING
    "A service that names the caller's country in a line loc=XX; empty for no lookups")
set(TAVIX_UPDATE_KEY "" CACHE STRING "The base64 text of the minisign public key file for updates; empty for no updates")
set(TAVIX_WEB_DOMAIN "" CACHE STRING "Sync servers under this domain share one site for passkeys; empty for none")
set(TAVIX_ALTERNATIVE_SERVER "" CACHE STRING "Another origin of the default server, whose shares' links count as its own")
set(TAVIX_CAPTCHA_ORIGIN "https://challenges.cloudflare.com" CACHE STRING
    "Where the captcha's script comes from, when a server asks for one")
set(TAVIX_EXPORT_APP_KEY "tavix-export-app-key" CACHE STRING
    "Its SHA-256 seals export files without a password; builds open each other's only when they share it")
set(TAVIX_BUILD_ID "" CACHE STRING
    "Seven characters that tell the builds of one version apart; empty: the commit of the git checkout")
include(BuildId)

# The pages read these in web/src/account/build-settings.ts.
set(TAVIX_PAGE_SETTINGS
    VITE_ALTERNATIVE_SERVER=${TAVIX_ALTERNATIVE_SERVER}
    VITE_BUILD_ID=${tavix_build_id}
    VITE_DEFAULT_SERVER=${TAVIX_DEFAULT_SERVER}
    VITE_EXPORT_APP_KEY=${TAVIX_EXPORT_APP_KEY}
    VITE_WEB_DOMAIN=${TAVIX_WEB_DOMAIN})

set(TAVIX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/base/build_settings.h.in ${TAVIX_GENERATED_DIR}/base/build_settings.h @ONLY)
# Apart, since it changes with every commit: only what shows it is built again.
set(TAVIX_BUILD_ID_HEADER ${TAVIX_GENERATED_DIR}/base/build_id.h)
configure_file(${PROJECT_SOURCE_DIR}/src/base/build_id.h.in ${TAVIX_BUILD_ID_HEADER} @ONLY)
