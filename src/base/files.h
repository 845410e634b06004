#pragma once

#include "base/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

/// Whole files in and out. Every error text is the path, ": " and the system's reason.
/// What is made here is private to the user: folders 0700, files 0600.
namespace tavix::files {

using Path = std::filesystem::path;

/// The path with a suffix after its whole name: "sync.json" and ".bad" give "sync.json.bad".
Path with_suffix(Path path, std::string_view suffix);

/// The file's bytes, or nothing when it does not exist. Any other failure is an error.
Result<std::optional<std::string>> read_if_exists(const Path& path);

/// The file's bytes; a missing file is an error too.
Result<std::string> read(const Path& path);

/// The file's bytes up to one more than `largest`, so that a larger file shows as such. Whatever the file says of
/// its size, nothing past that is read: a device or a pipe may never end. A pipe that nobody writes to reads as
/// empty, as with every read here, rather than waiting for a writer.
Result<std::string> read(const Path& path, std::size_t largest);

/// Makes the folder and its missing parents.
Result<void> make_folder(const Path& path);

/// Writes a file that the person picked, replacing what is there through a temporary file beside it, so that a
/// failure leaves that as it was. A link stands for the file it leads to. No folder is made.
Result<void> write(const Path& path, std::string_view bytes);

/// Replaces the file through "<name>.tmp", making its folder first. Whatever fails, and even if the power
/// goes, the file holds either all its old bytes or all the new ones. Callers serialise writes to one path. Where
/// something stands in the way of "<name>.tmp", a folder say, the error names that.
Result<void> replace(const Path& path, std::string_view bytes,
                     std::filesystem::perms mode = std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_write);

/// Removes the file; a missing one is no error.
Result<void> remove(const Path& path);

/// The system's own words for an error number, in English whatever the locale. The C library's are in the
/// language of the locale and in its encoding, which need not be UTF-8.
std::string system_words(int code);

/// A failure of the system about a path, in the form of every other here: "<path>: <the system's words>".
Error system_failure(const Path& path, int code);

/// Whether a failure here was for want of room: a full disk, a quota or a limit of size.
bool is_out_of_room(const Error& error);

/// Holds "running.lock" in the folder, made with the folder if missing, for as long as this process lives, and
/// takes other users' rights to the folder away. False when another process holds it; one that can't be made or
/// locked counts as free.
bool hold_folder(const Path& folder);

/// Takes other users' rights to a file away, as far as that is possible.
void make_private(const Path& path);

} // namespace tavix::files
