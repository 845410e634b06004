/*
 * Makes a folder with twelve random hex digits in its name, and removes it with its contents,
 * ignoring errors.
 */
#include "support/temp_folder.h"

#include "base/crypto.h"

namespace tavix::test {

TempFolder::TempFolder()
    : m_path(std::filesystem::temp_directory_path() / ("tavix-" + crypto::to_hex(crypto::random_bytes(6))))
{
    std::filesystem::create_directory(m_path);
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

} // namespace tavix::test
