#include "store/data_file.h"

#include "base/crypto.h"
#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "labels/system_texts.h"
#include "labels/translate.h"

#include <cerrno>

namespace tavix::store {

namespace {

/// A copy set aside at an earlier start, of other bytes, may hold what nothing else does: it moves to the first
/// free "<name>.bad.<n>".
Result<void> keep_earlier_copy(const std::filesystem::path& bad, std::string_view bytes)
{
    std::error_code error;
    if (!std::filesystem::exists(bad, error)) {
        if (error)
            return std::unexpected(files::system_failure(bad, error.value()));
        return {};
    }
    if (const auto earlier = files::read(bad); earlier && *earlier == bytes)
        return {};
    for (unsigned number = 1;; ++number) {
        const auto aside = files::with_suffix(bad, fmt::format(".{}", number));
        if (std::filesystem::exists(aside, error))
            continue;
        if (!error)
            std::filesystem::rename(bad, aside, error);
        if (error)
            return std::unexpected(files::system_failure(bad, error.value()));
        return {};
    }
}

/// A file counts as missing only where it could be: not in a folder reached through a link that leads nowhere, as
/// to a drive that isn't there yet, where the file may well be once it is.
Result<void> check_folder_reached(const std::filesystem::path& path)
{
    for (auto folder = path.parent_path(); !folder.empty() && folder != folder.root_path();
         folder = folder.parent_path()) {
        std::error_code error;
        const auto link = std::filesystem::symlink_status(folder, error);
        if (error || !std::filesystem::exists(link))
            continue;
        if (std::filesystem::is_symlink(link) && !std::filesystem::exists(folder, error)) {
            const auto target = std::filesystem::read_symlink(folder, error);
            return std::unexpected(
                Error{fmt::format("{}: {}: {}", path.string(), target.string(), files::system_words(ENOENT)), ENOENT});
        }
        return {};
    }
    return {};
}

} // namespace

DataFile::DataFile(std::filesystem::path path, std::function<void(Taken)> on_set_aside, Memory memory)
    : m_path(std::move(path))
    , m_on_set_aside(std::move(on_set_aside))
    , m_memory(memory)
{}

Result<std::string> DataFile::read(const Parser& parse, const Parser& take_part)
{
    auto bytes = TRY(files::read_if_exists(m_path));
    if (!bytes) {
        TRY(check_folder_reached(m_path));
        m_last_text.reset();
        return {};
    }
    const auto text = utf8::without_marks(*bytes);
    if (const auto parsed = parse(text); !parsed) {
        // Something other than this program damaged it since it was read whole or written: that text was there.
        if (m_last_text && parse(utf8::without_marks(*m_last_text))) {
            TRY(keep_bad_copy(*bytes, parsed.error().text, Taken::Earlier));
            if (const auto put_back = files::replace(m_path, *m_last_text); !put_back) {
                auto complaint = fmt::format("{} not put back: {}", m_path.string(), put_back.error().text);
                if (complaint != std::exchange(m_last_complaint, complaint))
                    log::store.error("{}", complaint);
            }
            return *m_last_text;
        }
        const auto taken = take_part && take_part(text) ? Taken::Part : Taken::None;
        TRY(keep_bad_copy(*bytes, parsed.error().text, taken));
        return {};
    }
    m_digest_set_aside.clear();
    // Most reads find what was there before, which costs a comparison rather than a copy.
    if (m_memory == Memory::LastText && m_last_text != bytes)
        m_last_text = *bytes;
    return std::move(*bytes);
}

Result<void> DataFile::write(std::string_view text)
{
    TRY(files::replace(m_path, text));
    m_digest_set_aside.clear();
    if (m_memory == Memory::LastText)
        m_last_text = std::string(text);
    return {};
}

Result<void> DataFile::keep_bad_copy(std::string_view bytes, std::string_view reason, Taken taken)
{
    auto digest = crypto::sha256(bytes);
    if (digest == m_digest_set_aside)
        return {};

    const auto bad = files::with_suffix(m_path, ".bad");
    auto copied = keep_earlier_copy(bad, bytes);
    if (copied)
        copied = files::replace(bad, bytes);
    if (!copied) {
        auto complaint =
            fmt::format("unreadable {} ({}), and no .bad copy: {}", m_path.string(), reason, copied.error().text);
        if (complaint != std::exchange(m_last_complaint, complaint))
            log::store.error("{}", complaint);
        // The reader's account of the damage is for the log; the person is told what stands in the way of the copy.
        return fail(labels::trf("the file is damaged and its copy couldn't be kept: {0}",
                                labels::Reason{labels::system_text(copied.error())}));
    }

    log::store.error("unreadable {}, copied to .bad: {}", m_path.string(), reason);
    m_digest_set_aside = std::move(digest);
    if (m_on_set_aside)
        m_on_set_aside(taken);
    return {};
}

} // namespace tavix::store
