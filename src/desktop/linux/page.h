#pragma once

#include "desktop/events.h"
#include "desktop/line_delta.h"
#include "desktop/linux/web_context.h"
#include "desktop/main_loop.h"
#include "desktop/window_system.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace tavix::desktop {

using UserScript = std::unique_ptr<WebKitUserScript, Releaser<webkit_user_script_unref>>;

/// The program's page in one window, and the bridge between it and the program.
///
/// The view never shows anything else, and only its top frame can call commands.
class Page {
public:
    struct Listener {
        std::function<void(PageCall)> on_call;
        std::function<void()> on_loaded;
    };

    Page(WebContext& context, MainLoop& loop, const WindowOptions& options, Listener listener);
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;
    ~Page();

    GtkWidget* widget() const { return GTK_WIDGET(m_view.get()); }

    void load();
    void deliver(const Event& event);
    /// Tells the page how many physical pixels one of its own takes.
    void set_scale(double scale);
    /// Sets the colour behind the page, which shows wherever it has not painted yet.
    void set_dark(bool dark);
    /// Off screen, the page keeps the focus that it is given for when its window is activated, so that
    /// assistive technology hears nothing of it.
    void set_on_screen(bool on_screen);
    /// Tells assistive technology once more which control has the page's focus, as is due when its
    /// window is activated.
    void tell_focus();

private:
    void run(const std::string& script);

    gboolean on_message(JSCValue* message, WebKitScriptMessageReply* reply);
    gboolean on_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
    gboolean on_permission(WebKitPermissionRequest* request);
    void on_load_changed(WebKitLoadEvent event);
    void on_process_ended();
    /// A pages' process that stays unanswering is ended, and the pages are loaded again as after a crash.
    void on_responsiveness_changed();
    void end_unanswering_process();

    MainLoop& m_loop;
    std::string m_label;
    bool m_reads_clipboard;
    Listener m_listener;
    /// Known to the top frame alone: every frame can post a message, so each must carry this.
    std::string m_pass;
    std::string m_captcha_provider;
    /// By command; shared with the commands in flight, which answer on other threads.
    std::map<std::string, std::shared_ptr<LineMemory>, std::less<>> m_lines;
    Ref<WebKitUserContentManager> m_scripts;
    Ref<WebKitWebView> m_view;
    UserScript m_screen_script;
    bool m_on_screen = false;
    /// Tells a check that waited out the grace time whether the process has answered meanwhile.
    unsigned m_responsiveness_changes = 0;
    /// When WebKit found the process unanswering, for the log.
    std::chrono::steady_clock::time_point m_unanswering_since;
    /// Lets delayed work find out whether the page is still there.
    std::shared_ptr<Page*> m_alive = std::make_shared<Page*>(this);
};

} // namespace tavix::desktop
