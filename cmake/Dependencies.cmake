# Every library comes from the system; scripts/packages.txt names the Debian packages.

find_package(PkgConfig REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_package(Threads REQUIRED)

find_package(CURL REQUIRED)
find_package(fmt REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc i18n)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(spdlog REQUIRED)
find_package(SQLite3 REQUIRED)
find_library(CCTZ cctz REQUIRED)
pkg_check_modules(RAPIDJSON REQUIRED IMPORTED_TARGET RapidJSON)
pkg_check_modules(RE2 REQUIRED re2)
pkg_check_modules(SOUP REQUIRED IMPORTED_TARGET libsoup-3.0)

find_package(benchmark REQUIRED)
find_package(GTest REQUIRED)
pkg_check_modules(ICAL REQUIRED IMPORTED_TARGET libical)
