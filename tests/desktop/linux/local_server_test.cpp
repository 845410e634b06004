#include "base/files.h"
#include "desktop/linux/local_server.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace tavix::desktop {
namespace {

using test::must;

TEST(LocalServer, KeepsItsDataInTheProgramsOwnDataFolder)
{
    // However HOME and the other variables are set, the server's data lies with the program's, which it
    // otherwise works out for itself.
    const test::TempFolder folder;
    const auto printed = folder / "arguments";
    const auto server = folder / "tavix-server";
    must(files::write(server, fmt::format("#!/bin/sh\nprintf '%s\\n' \"$@\" > '{0}.part' && mv '{0}.part' '{0}'\n",
                                          printed.string())));
    ASSERT_EQ(::chmod(server.c_str(), 0700), 0);
    ::unsetenv("TAVIX_SERVER");

    start_local_server(folder / "tavix", folder / "Données de Tavix");

    for (int tries = 0; tries < 500 && !std::filesystem::exists(printed); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(must(files::read(printed)), fmt::format("--data\n{}\n", (folder / "Données de Tavix/server").string()));
}

} // namespace
} // namespace tavix::desktop
