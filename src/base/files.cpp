#include "base/files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

namespace tavix::files {

namespace {

constexpr mode_t private_file = 0600;
constexpr mode_t private_folder = 0700;

/// The steps below give errno, 0 for success, so that the caller chooses which path the message names.
using Errno = int;

class Descriptor {
public:
    Descriptor(const Path& path, int flags, mode_t mode = 0)
        : m_number(::open(path.c_str(), flags | O_CLOEXEC, mode))
    {}
    explicit Descriptor(int number)
        : m_number(number)
    {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    ~Descriptor()
    {
        if (is_open())
            ::close(m_number);
    }

    bool is_open() const { return m_number >= 0; }
    int number() const { return m_number; }

private:
    int m_number;
};

Result<void> checked(const Path& path, Errno error)
{
    if (error != 0)
        return std::unexpected(system_failure(path, error));
    return {};
}

/// Reads to the end, or until more than `largest` bytes are in.
Errno read_all(const Path& path, std::string& bytes, std::size_t largest = std::string::npos - 1)
{
    // A pipe that nobody writes to would hold up the opening for good; opened without waiting, it reads as
    // empty. The reads themselves wait as usual.
    const Descriptor file(path, O_RDONLY | O_NONBLOCK);
    struct stat status{};
    if (!file.is_open() || ::fcntl(file.number(), F_SETFL, 0) != 0 || ::fstat(file.number(), &status) != 0)
        return errno;

    // One byte more than expected, so that the read that finds the end needs no larger buffer.
    bytes.resize(std::min(static_cast<std::size_t>(status.st_size), largest) + 1);
    for (std::size_t size = 0;;) {
        if (size > largest) {
            bytes.resize(size);
            return 0;
        }
        if (size == bytes.size())
            bytes.resize(std::min(size * 2 + 4096, largest + 1));
        const auto count = TEMP_FAILURE_RETRY(::read(file.number(), bytes.data() + size, bytes.size() - size));
        if (count < 0)
            return errno;
        if (count == 0) {
            bytes.resize(size);
            return 0;
        }
        size += static_cast<std::size_t>(count);
    }
}

Errno flush(const Descriptor& file)
{
    // Pipes, devices and the folders of some file systems have nothing to flush.
    return ::fsync(file.number()) == 0 || errno == EINVAL ? 0 : errno;
}

Errno write_all(const Descriptor& file, std::string_view bytes)
{
    if (!file.is_open())
        return errno;
    while (!bytes.empty()) {
        const auto count = TEMP_FAILURE_RETRY(::write(file.number(), bytes.data(), bytes.size()));
        if (count < 0)
            return errno;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
    return flush(file);
}

/// Makes the name of a new or renamed entry durable.
Errno flush_folder_of(const Path& path)
{
    const Descriptor folder(path.has_parent_path() ? path.parent_path() : ".", O_RDONLY | O_DIRECTORY);
    return folder.is_open() ? flush(folder) : errno;
}

/// Puts a temporary file in the place of `path` once it is written, or else removes it: what was written of it would
/// hold on to the space of a full disk, which smaller saves still have use for.
Result<void> move_into_place(const Path& temporary, const Path& path, Errno error)
{
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return checked(path, error);
    }
    return checked(path, flush_folder_of(path));
}

Errno make_folders(const Path& path)
{
    std::error_code ignored;
    if (path.empty() || std::filesystem::is_directory(path, ignored))
        return 0;
    if (const auto error = make_folders(path.parent_path()))
        return error;
    if (::mkdir(path.c_str(), private_folder) == 0)
        return flush_folder_of(path);
    const auto error = errno;
    if (std::filesystem::is_directory(path, ignored)) // another thread may have made it
        return 0;
    if (error != EEXIST)
        return error;
    // What stands there is a link to a folder that isn't there, or a file where a folder should be.
    return std::filesystem::is_symlink(path, ignored) ? ENOENT : ENOTDIR;
}

} // namespace

Path with_suffix(Path path, std::string_view suffix)
{
    path += suffix;
    return path;
}

Result<std::optional<std::string>> read_if_exists(const Path& path)
{
    std::string bytes;
    const auto error = read_all(path, bytes);
    if (error == ENOENT)
        return std::nullopt;
    TRY(checked(path, error));
    return bytes;
}

Result<std::string> read(const Path& path)
{
    std::string bytes;
    TRY(checked(path, read_all(path, bytes)));
    return bytes;
}

Result<std::string> read(const Path& path, std::size_t largest)
{
    std::string bytes;
    TRY(checked(path, read_all(path, bytes, largest)));
    return bytes;
}

Result<void> make_folder(const Path& path)
{
    return checked(path, make_folders(path));
}

Result<void> write(const Path& picked, std::string_view bytes)
{
    std::error_code unknown;
    auto path = picked;
    if (std::filesystem::is_symlink(picked, unknown))
        path = std::filesystem::weakly_canonical(picked, unknown);
    if (unknown)
        path = picked;
    // A name of its own, hidden, so that no file beside it is taken for a temporary one and removed.
    auto temporary = (path.parent_path() / fmt::format(".{}.XXXXXX", path.filename().string())).native();
    const Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
    if (file.is_open())
        return move_into_place(temporary, path, write_all(file, bytes));
    // A file that may be written in a folder that may not is written in place, as the only way there is.
    const auto refused = errno;
    if (refused != EACCES || !std::filesystem::exists(path, unknown))
        return checked(path, refused);
    return checked(path, write_all(Descriptor(path, O_WRONLY | O_TRUNC), bytes));
}

Result<void> replace(const Path& path, std::string_view bytes, std::filesystem::perms mode)
{
    const auto temporary = with_suffix(path, ".tmp");
    TRY(checked(path, make_folders(path.parent_path())));
    ::unlink(temporary.c_str()); // a left-over one would keep its own mode
    const Descriptor file(temporary, O_WRONLY | O_CREAT | O_TRUNC, static_cast<mode_t>(mode));
    if (!file.is_open()) {
        const auto refused = errno;
        // What stands in the way is named: a folder left where the copy goes, say, not the file beside it.
        std::error_code unknown;
        return checked(std::filesystem::exists(temporary, unknown) ? temporary : path, refused);
    }
    return move_into_place(temporary, path, write_all(file, bytes));
}

Result<void> remove(const Path& path)
{
    return checked(path, ::unlink(path.c_str()) == 0 || errno == ENOENT ? 0 : errno);
}

std::string system_words(int code)
{
    const char* words = ::strerrordesc_np(code);
    return words ? words : fmt::format("error {}", code);
}

Error system_failure(const Path& path, int code)
{
    return Error{fmt::format("{}: {}", path.string(), system_words(code)), code};
}

bool is_out_of_room(const Error& error)
{
    return error.system_code == ENOSPC || error.system_code == EDQUOT || error.system_code == EFBIG;
}

bool hold_folder(const Path& folder)
{
    if (make_folders(folder) != 0)
        return true;
    // A folder made by someone else, or by hand, may let others in: they could take away or swap the files in it,
    // private as each file is.
    struct stat status{};
    if (::stat(folder.c_str(), &status) == 0 && status.st_uid == ::geteuid() && (status.st_mode & 077) != 0)
        ::chmod(folder.c_str(), private_folder);
    // Never closed: the lock goes with the process.
    const int file = ::open((folder / "running.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, private_file);
    struct stat lock{};
    if (file < 0 || ::fstat(file, &lock) != 0)
        return true;
    // Each opening of the file is a lock of its own, which would keep out this very process where two folders it
    // holds are one: as a data folder and a state folder named by the same variable's value.
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> held;
    const std::scoped_lock holding(mutex);
    if (held.contains({lock.st_dev, lock.st_ino})) {
        ::close(file);
        return true;
    }
    if (::flock(file, LOCK_EX | LOCK_NB) == 0) {
        held.emplace(lock.st_dev, lock.st_ino);
        return true;
    }
    return errno != EWOULDBLOCK;
}

void make_private(const Path& path)
{
    ::chmod(path.c_str(), private_file);
}

} // namespace tavix::files
