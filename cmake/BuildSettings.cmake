# What a distributor may change with -D. The code reads these from base/build_settings.h.

set(TAVIX_DEFAULT_SERVER "http://localhost:47820" CACHE STRING "The sync server used when TAVIX_SERVER is unset")

set(TAVIX_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
configure_file(${PROJECT_SOURCE_DIR}/src/base/build_settings.h.in ${TAVIX_GENERATED_DIR}/base/build_settings.h @ONLY)
