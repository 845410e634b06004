#pragma once

#include <filesystem>
#include <string_view>

namespace tavix::test {

/// A file below tests/ in the source tree.
std::filesystem::path test_file(std::string_view relative_path);

/// A program of this build, such as "tavix-server".
std::filesystem::path built_program(std::string_view name);

} // namespace tavix::test
