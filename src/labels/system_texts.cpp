#include "labels/system_texts.h"

#include "base/files.h"
#include "desktop/opener.h"
#include "desktop/secrets.h"
#include "labels/translate.h"

#include <cerrno>

namespace tavix::labels {

std::string system_reason(const Error& error)
{
    switch (error.system_code) {
    case 0: return error.text;
    case ENOENT: return std::string(tr("there is no such file or folder"));
    case EACCES:
    case EPERM: return std::string(tr("Tavix isn't allowed to open or change it"));
    case EROFS: return std::string(tr("the disk is read-only"));
    case ENOSPC:
    case EDQUOT: return std::string(tr("the disk is full"));
    case EFBIG: return std::string(tr("the file is too large for the disk"));
    case EISDIR: return std::string(tr("it is a folder, not a file"));
    case ENOTDIR: return std::string(tr("part of its path is a file, not a folder"));
    case EIO: return std::string(tr("the disk couldn't be read or written"));
    case ENAMETOOLONG: return std::string(tr("its name is too long"));
    case ELOOP: return std::string(tr("its links lead round in a circle"));
    case EBUSY:
    case ETXTBSY: return std::string(tr("another program is using it"));
    default: return std::string(tr("the system refused it"));
    }
}

std::string system_text(const Error& error)
{
    // The system's own words close the text, after what they are about.
    const auto own = ": " + files::system_words(error.system_code);
    if (error.system_code == 0 || !error.text.ends_with(own))
        return error.text;
    auto subject = error.text.substr(0, error.text.size() - own.size());
    // A path is written left to right: kept apart, it stands whole before the reason that a right-to-left
    // language writes after it.
    if (current_language() == Language::Arabic)
        subject = "\u2068" + subject + "\u2069";
    // The colon between them is the language's own ("{0} : {1}" in French, "{0}：{1}" in Japanese); the path, kept
    // apart above, is not isolated a second time.
    const std::string_view form = tr("{0}: {1}");
    const auto between =
        form.starts_with("{0}") && form.ends_with("{1}") ? form.substr(3, form.size() - 6) : std::string_view(": ");
    return subject.append(between).append(reason_after_colon(system_reason(error)));
}

std::string secrets_reason(const Error& error)
{
    if (error.system_code != 0)
        return system_text(error);
    namespace failures = desktop::keyring_failures;
    for (const auto known : {failures::locked, failures::unavailable, failures::no_answer, failures::not_kept}) {
        if (error.text == known || error.text.starts_with(fmt::format("{}: ", known)))
            return std::string(tr(known));
    }
    return error.text;
}

std::string opening_reason(const Error& error)
{
    return std::string(error.text == desktop::no_program_set ? tr("no program is set to open it")
                                                             : tr("the program that opens it didn't start"));
}

} // namespace tavix::labels
