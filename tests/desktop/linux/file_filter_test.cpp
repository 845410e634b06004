/*
 * Runs a dialog's file filter on names directly, without opening a dialog, to check that the
 * extension matches in any case and only at the end, after a dot.
 */
#include "desktop/linux/native_dialogs.h"

#include <gtest/gtest.h>

namespace tavix::desktop {
namespace {

TEST(FileFilter, ShowsTheFilesOfItsExtensionInAnyCase)
{
    struct Case {
        FileFilter kind;
        const char* name;
        bool shown;
    };
    for (const auto& [kind, name, shown] : std::initializer_list<Case>{
             {{"Calendar", "ics"}, "a.ics", true},
             {{"Calendar", "ics"}, "Team.ICS", true},
             {{"Calendar", "ics"}, "Team.Ics", true},
             {{"Calendar", "ics"}, "b.iCs", true},
             {{"Calendar", "ics"}, "b.ics.txt", false},
             {{"Calendar", "ics"}, "ics", false},
             {{"Tavix export", "json"}, "Tavix export.Json", true},
             {{"Tavix export", "json"}, "x.JSON", true},
             {{"Tavix export", "json"}, "x.jso", false},
         }) {
        GtkFileFilter* filter = new_file_filter(kind);
        // A new filter has a floating reference. Sinking it makes the test the owner, so the unref
        // below releases it.
        g_object_ref_sink(filter);
        // `contains` tells GTK which fields are filled in, so the decision rests on the display
        // name alone.
        const GtkFileFilterInfo file{.contains = GTK_FILE_FILTER_DISPLAY_NAME, .display_name = name};
        EXPECT_EQ(gtk_file_filter_filter(filter, &file), shown) << name;
        EXPECT_STREQ(gtk_file_filter_get_name(filter), kind.name.c_str());
        g_object_unref(filter);
    }
}

} // namespace
} // namespace tavix::desktop
