#pragma once

#include "desktop/linux/gobject.h"
#include "desktop/page_files.h"

#include <webkit2/webkit2.h>

#include <filesystem>
#include <vector>

namespace tavix::desktop {

/// Whether WebDriver may drive the windows.
enum class Automation { Off, On };

/// What all the pages share: their files, their storage and one web process.
class WebContext {
public:
    WebContext(PageFiles pages, const std::filesystem::path& storage, Automation automation);
    WebContext(const WebContext&) = delete;
    WebContext& operator=(const WebContext&) = delete;
    ~WebContext();

    /// A new, floating view in the process of the others.
    WebKitWebView* create_view(WebKitUserContentManager* scripts);

    /// Where the captcha's script and frames come from.
    const std::string& captcha_provider() const { return m_provider; }

private:
    /// Scrolls glide only while the desktop has animations on.
    void follow_animations();
    void serve(WebKitURISchemeRequest* request) const;
    void on_view_destroyed(WebKitWebView* view);
    void on_automation_started(WebKitAutomationSession* session);
    WebKitWebView* first_view();

    PageFiles m_pages;
    std::string m_provider;
    std::string m_policy;
    std::string m_captcha_policy;
    Automation m_automation;
    Ref<WebKitWebContext> m_context;
    Ref<WebKitSettings> m_settings;
    std::vector<WebKitWebView*> m_views;
};

} // namespace tavix::desktop
