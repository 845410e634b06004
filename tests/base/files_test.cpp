#include "base/files.h"
#include "support/results.h"
#include "support/temp_folder.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// The system calls that replacing a file makes, each of which can be made to fail for the files of one folder. These
// definitions stand before the C library's for everything linked into this program.
namespace {

enum class Step { Open, Write, FlushFile, Rename, FlushFolder };

std::ostream& operator<<(std::ostream& out, Step step)
{
    constexpr std::string_view names[] = {"open", "write", "flush the file", "rename", "flush the folder"};
    return out << names[static_cast<int>(step)];
}

struct Fault {
    std::optional<Step> step;
    std::filesystem::path folder;
};

Fault fault;

template <typename Function>
Function* next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

std::filesystem::path path_of(int descriptor)
{
    std::error_code ignored;
    return std::filesystem::read_symlink(fmt::format("/proc/self/fd/{}", descriptor), ignored);
}

bool fails(Step step, const std::filesystem::path& path)
{
    if (fault.step != step || fault.folder.empty())
        return false;
    return path == fault.folder || path.parent_path() == fault.folder;
}

int failure(int error)
{
    errno = error;
    return -1;
}

} // namespace

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list rest;
        va_start(rest, flags);
        mode = va_arg(rest, mode_t);
        va_end(rest);
    }
    if ((flags & O_CREAT) != 0 && fails(Step::Open, path))
        return failure(EACCES);
    static auto* const real = next<int(const char*, int, ...)>("open");
    return real(path, flags, mode);
}

extern "C" ssize_t write(int descriptor, const void* bytes, size_t size)
{
    static auto* const real = next<ssize_t(int, const void*, size_t)>("write");
    if (fails(Step::Write, path_of(descriptor))) {
        // The disk fills up halfway.
        if (size > 1)
            return real(descriptor, bytes, size / 2);
        return failure(ENOSPC);
    }
    return real(descriptor, bytes, size);
}

extern "C" int fsync(int descriptor)
{
    const auto path = path_of(descriptor);
    if (fails(std::filesystem::is_directory(path) ? Step::FlushFolder : Step::FlushFile, path))
        return failure(EIO);
    static auto* const real = next<int(int)>("fsync");
    return real(descriptor);
}

extern "C" int rename(const char* from, const char* to)
{
    if (fails(Step::Rename, from))
        return failure(EIO);
    static auto* const real = next<int(const char*, const char*)>("rename");
    return real(from, to);
}

namespace tavix {
namespace {

using test::error_of;
using test::must;
using testing::HasSubstr;

TEST(Replace, AFaultAtAnyStepLeavesOneWholeTextAndSaysSo)
{
    for (const auto step : {Step::Open, Step::Write, Step::FlushFile, Step::Rename, Step::FlushFolder}) {
        const test::TempFolder folder;
        const auto path = folder / "reminders.json";
        must(files::replace(path, "old text"));

        fault = {step, folder.path()};
        const auto replaced = files::replace(path, "the new text, longer than the old");
        fault = {};

        EXPECT_THAT(error_of(replaced), HasSubstr(path.string() + ": ")) << step;
        // A half-written copy would keep a full disk full.
        EXPECT_FALSE(std::filesystem::exists(files::with_suffix(path, ".tmp"))) << step;
        // Once renamed the new text is in place, but its name may not yet be on the disk.
        EXPECT_EQ(must(files::read(path)), step == Step::FlushFolder ? "the new text, longer than the old" : "old text")
            << step;

        must(files::replace(path, "again"));
        EXPECT_EQ(must(files::read(path)), "again") << step;
        EXPECT_EQ(std::filesystem::status(path).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
}

TEST(Files, GiveTheSystemsReasonInEnglishWhateverTheLocale)
{
    // Locales of our own, whose messages the C library has in German, and in French written in Latin-1.
    const test::TempFolder locales;
    // A name with a slash is a folder; a bare one would go into the system's own archive.
    for (const auto* made : {"-i de_DE -f UTF-8 ./de_DE.UTF-8", "-i fr_FR -f ISO-8859-1 ./fr_FR.ISO-8859-1"})
        ASSERT_EQ(std::system(fmt::format("cd '{}' && localedef {}", locales.path().string(), made).c_str()), 0);
    ::setenv("LOCPATH", locales.path().c_str(), 1);
#if defined(__SANITIZE_ADDRESS__)
    // The C library keeps, and loses hold of, what it made of the folders that LOCPATH names.
    const __lsan::ScopedDisabler not_ours_to_free;
#endif
    const test::TempFolder folder;
    for (const auto* name : {"de_DE.UTF-8", "fr_FR.ISO-8859-1"}) {
        const locale_t locale = ::newlocale(LC_ALL_MASK, name, nullptr);
        ASSERT_NE(locale, nullptr) << name;
        ::uselocale(locale);
        const std::string own_words = std::strerror(ENOENT);
        const auto read = files::read(folder / "missing.json");
        ::uselocale(LC_GLOBAL_LOCALE);
        ::freelocale(locale);

        ASSERT_NE(own_words, "No such file or directory") << name << " is not in its language";
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().text, (folder / "missing.json").string() + ": No such file or directory") << name;
    }
    ::unsetenv("LOCPATH");
}

TEST(Replace, SaysWhatStandsWhereItsFolderShouldBe)
{
    const test::TempFolder folder;
    // A drive that isn't there yet, or a folder that went away while the program ran.
    std::filesystem::create_directory_symlink(folder / "drive", folder / "linked");
    must(files::write(folder / "a file", ""));
    for (const auto& [data, reason] : {std::pair{folder / "linked", ENOENT}, {folder / "a file", ENOTDIR}}) {
        const auto written = files::replace(data / "state" / "reminders.json", "[]");

        ASSERT_FALSE(written);
        EXPECT_EQ(written.error().system_code, reason) << data;
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "drive"));
}

TEST(HoldFolder, KeepsOutEveryOtherProcessUntilItsHolderEnds)
{
    const test::TempFolder folder;
    const auto data = folder / "Données du profil";
    int ready[2];
    int release[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(release), 0);
    const auto holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(release[1]);
        const char held = files::hold_folder(data) ? 'y' : 'n';
        std::ignore = ::write(ready[1], &held, 1);
        char ignored = 0;
        std::ignore = ::read(release[0], &ignored, 1);
        ::_exit(0);
    }
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 'y');
    EXPECT_FALSE(files::hold_folder(data));

    ::close(release[1]);
    int status = 0;
    ::waitpid(holder, &status, 0);
    EXPECT_TRUE(files::hold_folder(data));
    for (const int end : {ready[0], ready[1], release[0]})
        ::close(end);
}

TEST(HoldFolder, IsHeldAgainByTheProcessThatHoldsIt)
{
    // The data and the state folder are one where the variables that name them say the same folder.
    const test::TempFolder folder;
    std::filesystem::create_directory_symlink(folder / "same", folder / "linked");

    EXPECT_TRUE(files::hold_folder(folder / "same"));
    EXPECT_TRUE(files::hold_folder(folder / "same"));
    EXPECT_TRUE(files::hold_folder(folder / "linked"));
}

TEST(HoldFolder, KeepsTheFolderToItsOwnerAloneHoweverItWasMade)
{
    const test::TempFolder folder;
    for (const auto mode : {0777, 0775, 0750}) {
        // A folder is held once by a process, so each case has folders of its own.
        const auto data = folder / fmt::format("data {:o}", mode);
        const auto target = folder / fmt::format("elsewhere {:o}", mode);
        const auto linked = folder / fmt::format("linked {:o}", mode);
        for (const auto& made : {data, target})
            ASSERT_TRUE(std::filesystem::create_directory(made));
        std::filesystem::create_directory_symlink(target, linked);
        for (const auto& held : {data, linked}) {
            ASSERT_EQ(::chmod(held.c_str(), static_cast<mode_t>(mode)), 0);

            EXPECT_TRUE(files::hold_folder(held));
            EXPECT_EQ(std::filesystem::status(held).permissions(), std::filesystem::perms::owner_all) << held;
        }
    }
}

} // namespace
} // namespace tavix
