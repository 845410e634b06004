// The file dialogs through which the pages read an export and save any text.

#include "base/files.h"
#include "base/log.h"
#include "base/utf8.h"
#include "commands/calendars/bindings.h"
#include "commands/context.h"
#include "commands/registry.h"
#include "desktop/desktop.h"
#include "labels/system_texts.h"
#include "labels/translate.h"

namespace tavix::commands {
namespace {

/// Far above what an export of the items Tavix is made for comes to (some 4 MB for 10,000), so that only a file
/// that can't be one is refused: a device, an endless pipe or a file picked by mistake.
constexpr std::size_t largest_export = std::size_t{128} * 1024 * 1024;

desktop::FileFilter export_filter()
{
    return {std::string(labels::tr("Tavix export")), "json"};
}

desktop::FileFilter filter_for(std::string_view name)
{
    if (name.ends_with(".ics"))
        return {std::string(labels::tr("Calendar file")), "ics"};
    if (name.ends_with(".txt"))
        return {std::string(labels::tr("Text file")), "txt"};
    return export_filter();
}

/// Answers the empty text when the user cancels.
Result<std::string> open_export(Context& context, const Caller& caller)
{
    const auto path = context.desktop.dialogs.pick_file_to_open(
        caller.label, std::string(labels::tr("Import from a file")), export_filter());
    if (!path)
        return "";
    const auto bytes = files::read(*path, largest_export);
    if (!bytes)
        return fail(labels::trf("Couldn't import it: {0}.", labels::Reason{labels::system_text(bytes.error())}));
    if (bytes->size() > largest_export)
        return fail(labels::tr("That file is too large to be a Tavix export."));
    // The empty text would read as the dialog closed.
    if (bytes->empty())
        return fail(labels::tr("That isn't a Tavix export."));
    return utf8::repaired(*bytes);
}

/// Answers false when the user cancels.
Result<bool> save_export(Context& context, const Caller& caller, const std::string& name, const std::string& text)
{
    const auto path = context.desktop.dialogs.pick_file_to_save(caller.label, filter_for(name), name);
    if (!path)
        return false;
    if (const auto written = files::write(*path, text); !written)
        return fail(labels::trf("Couldn't save the file: {0}.", labels::Reason{labels::system_text(written.error())}));
    log::commands.info("export saved to {}", path->string());
    return true;
}

} // namespace

void bind_export_files(Registry& registry)
{
    registry.task("open_export", open_export);
    registry.task("save_export", save_export, {"name", "text"});
}

} // namespace tavix::commands
