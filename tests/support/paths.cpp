/*
 * Puts names below two fixed folders, TESTS_FOLDER and PROGRAMS_FOLDER, without checking that the
 * file exists.
 */
#include "support/paths.h"

namespace tavix::test {

std::filesystem::path test_file(std::string_view relative_path)
{
    return std::filesystem::path(TESTS_FOLDER) / relative_path;
}

std::filesystem::path built_program(std::string_view name)
{
    return std::filesystem::path(PROGRAMS_FOLDER) / name;
}

} // namespace tavix::test
