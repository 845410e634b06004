// The yardstick for the program's memory: one WebKitGTK window with next to nothing in it.

#include <webkit2/webkit2.h>

int main()
{
    gtk_init(nullptr, nullptr);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* view = webkit_web_view_new();
    webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view)),
                                                     WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>Nothing yet.</p>", nullptr);
    gtk_window_set_default_size(GTK_WINDOW(window), 560, 560);
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    gtk_main();
}
