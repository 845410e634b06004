#pragma once

#include "base/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::store {

/// One JSON file of the data folder, read and written whole. Its owner serialises the calls.
class DataFile {
public:
    /// Takes the file's text, or says why it is not what the file should hold.
    using Parser = std::function<Result<void>(std::string_view text)>;

    /// Whether what was read of a damaged file is none of it, what could be taken of it, or the text that this
    /// program last read whole or wrote there, which was put back.
    enum class Taken { None, Part, Earlier };

    /// Whether the last text read whole or written is kept in memory: for a file read again at each use, whatever
    /// damages it while the program runs then takes nothing away.
    enum class Memory { None, LastText };

    /// `on_set_aside` is called when the file turns out damaged, before anything can replace it.
    explicit DataFile(std::filesystem::path path, std::function<void(Taken)> on_set_aside = {},
                      Memory memory = Memory::None);

    const std::filesystem::path& path() const { return m_path; }

    /// Hands the file's text to `parse` and gives its bytes, which are empty when there is no file. One that `parse`
    /// refuses is copied to "<name>.bad"; the last text kept in memory then takes its place, in the file too, or
    /// else it counts as missing, unless `take_part` takes what it can of it: then the bytes given are empty too, as
    /// they are not what was taken. An error means that the file may be the only copy of its data, so it must not be
    /// written.
    Result<std::string> read(const Parser& parse, const Parser& take_part = {});

    /// Replaces the file. Whatever happens, it holds all of its old text or all of the new.
    Result<void> write(std::string_view text);

private:
    Result<void> keep_bad_copy(std::string_view bytes, std::string_view reason, Taken taken);

    std::filesystem::path m_path;
    std::function<void(Taken)> m_on_set_aside;
    Memory m_memory;
    std::optional<std::string> m_last_text;

    // Some files are read every few seconds; one fault is dealt with, and logged, once.
    std::string m_digest_set_aside;
    std::string m_last_complaint;
};

} // namespace tavix::store
