/*
 * Reads, changes and saves the settings file, and passes on the values that other code takes from
 * process-wide state. Loading, reading and changing each take the mutex and read the file afresh,
 * so a change starts from what the file holds now. It is saved before it is applied. The proxy
 * password is opened on reading and sealed again only in the copy that is written.
 */
#include "store/settings_file.h"

#include "base/files.h"
#include "base/log.h"
#include "core/day_rules.h"
#include "labels/system_texts.h"
#include "labels/translate.h"
#include "store/protected_text.h"
#include "store/record_file.h"

#include <atomic>

namespace tavix::store {

namespace {

// Set by `apply` under the mutex but read by `default_again` without it, so each has to be atomic.
std::atomic<core::Again> reminder_again;
std::atomic<core::Again> event_again;

/// Why no change of the settings may be saved: what is shown of them may not be all the file holds.
std::string refusal_text(const Error& error)
{
    return labels::trf("Tavix couldn't read your settings ({0}), so it won't save any change over them. Quit Tavix and "
                       "start it again.",
                       labels::secrets_reason(error));
}

} // namespace

core::Again default_again(const core::Item& item)
{
    return item.is_event() ? event_again.load() : reminder_again.load();
}

SettingsFile::SettingsFile(DataFile file, desktop::Secrets& secrets)
    : m_file(std::move(file))
    , m_secrets(secrets)
{}

Settings SettingsFile::load()
{
    const std::scoped_lock lock(m_mutex);
    // A failed read is not reported to the caller, who gets whatever `load_into` could fill, down
    // to the defaults.
    Settings settings;
    (void)load_into(settings);
    return settings;
}

Result<Settings> SettingsFile::read()
{
    const std::scoped_lock lock(m_mutex);
    Settings settings;
    TRY(load_into(settings));
    return settings;
}

std::optional<std::string> SettingsFile::refusal()
{
    const std::scoped_lock lock(m_mutex);
    Settings settings;
    if (auto read = load_into(settings); !read)
        return refusal_text(read.error());
    return std::nullopt;
}

Result<Settings> SettingsFile::change(const std::function<Result<void>(Settings&)>& change)
{
    const std::scoped_lock lock(m_mutex);
    Settings settings;
    // The usual settings shown in place of the person's own must not be saved over them.
    if (auto read = load_into(settings); !read)
        return fail(refusal_text(read.error()));
    TRY(change(settings));
    // The change may have removed a label and left its look behind.
    prune_own_labels(settings);
    // Saving comes before applying, so a failed save leaves the values in force as they were read.
    TRY(save(settings));
    apply(settings);
    return settings;
}

Result<void> SettingsFile::load_into(Settings& settings)
{
    auto outcome = read_file(settings);
    // The same error as last time is not logged again, but a success in between makes it news.
    if (!outcome && (m_last_read || m_last_read.error() != outcome.error()))
        log::store.error("{}", outcome.error().text);
    m_last_read = outcome;

    // These steps follow a failed read too, so that whatever the settings then hold takes effect.
    prune_own_labels(settings);
    keep_custom_alert_choices(settings);
    apply(settings);
    return outcome;
}

Result<void> SettingsFile::read_file(Settings& settings)
{
    bool in_part = false;
    TRY(m_file.read(
        [&](std::string_view text) -> Result<void> {
            settings = TRY(parse_settings(text));
            return {};
        },
        [&](std::string_view text) -> Result<void> {
            settings = TRY(parse_settings_in_part(text));
            in_part = true;
            return {};
        }));
    // The sealed text is taken out first, so an error leaves the password unset rather than
    // sealed. It must also be opened before the save below, which would otherwise protect it a
    // second time.
    if (const auto stored = std::exchange(settings.proxy_password, std::nullopt))
        settings.proxy_password = TRY(unprotect_secret(m_secrets, *stored));
    // The damaged file is kept aside whole; what could be read of it takes its place, so that it is not set aside
    // and told of again at every start. Should that fail, the next save does it.
    if (in_part)
        (void)save(settings);
    return {};
}

// Works on a copy, as the password is sealed in place and the caller goes on using the plain one.
Result<void> SettingsFile::save(Settings settings)
{
    if (settings.proxy_password) {
        auto sealed = protect_secret(m_secrets, *settings.proxy_password);
        if (!sealed)
            return fail(
                labels::trf("The proxy's password couldn't be kept ({0}).", labels::secrets_reason(sealed.error())));
        settings.proxy_password = std::move(*sealed);
    }
    if (auto written = write_json(m_file, settings); !written) {
        const auto reason = labels::system_text(written.error());
        return fail(
            files::is_out_of_room(written.error())
                ? labels::trf("Your settings couldn't be saved ({0}). Check that the disk isn't full, then try again.",
                              reason)
                : labels::trf("Your settings couldn't be saved ({0}). Check that Tavix may write to its data "
                              "folder, then try again.",
                              reason));
    }
    return {};
}

// An unset key writes its default, so that no value from an earlier load stays in force.
void SettingsFile::apply(const Settings& settings) const
{
    labels::set_current_language(language_from_code(settings.language.value_or("")).value_or(Language::English));
    core::set_first_day_of_week(settings.first_day.value_or(m_system_first_day));
    reminder_again = settings.reminder_again.value_or(core::Again{});
    event_again = settings.event_again.value_or(core::Again{});
}

} // namespace tavix::store
