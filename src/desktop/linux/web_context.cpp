#include "desktop/linux/web_context.h"

#include "base/build_settings.h"
#include "base/log.h"
#include "base/utf8.h"
#include "desktop/product.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace tavix::desktop {

namespace {

void enable_feature(WebKitSettings* settings, std::string_view name)
{
    WebKitFeatureList* features = webkit_settings_get_all_features();
    for (gsize index = 0; index < webkit_feature_list_get_length(features); ++index) {
        WebKitFeature* feature = webkit_feature_list_get(features, index);
        if (name == webkit_feature_get_identifier(feature))
            webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
    webkit_feature_list_unref(features);
}

Ref<WebKitSettings> make_settings(Automation automation)
{
    Ref<WebKitSettings> owned(webkit_settings_new());
    WebKitSettings* settings = owned.get();
    // Small, still windows gain nothing from the GPU, and each would cost some 80 MB with it.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_enable_page_cache(settings, FALSE);
    webkit_settings_set_enable_write_console_messages_to_stdout(settings, automation == Automation::On);
    enable_feature(settings, "CSSFieldSizing");
    return owned;
}

/// In the C locale WebKit hands the pages a language tag on which Intl throws.
void set_languages(WebKitWebContext* context)
{
    const std::string_view locale = g_get_language_names()[0];
    if (locale == "C" || locale == "POSIX" || locale.starts_with("C.")) {
        const std::array<const char*, 2> english{"en-US", nullptr};
        webkit_web_context_set_preferred_languages(context, english.data());
    }
}

/// Where the pages keep what they store. WebKit reads a folder's path as UTF-8 and takes one that isn't for none,
/// putting its files in whatever folder the program was started in: such a folder's pages keep nothing.
WebKitWebsiteDataManager* storage_in(const std::filesystem::path& storage)
{
    if (!utf8::is_valid(storage.native())) {
        log::lib.warn("pages: nothing is kept, as WebKit can't use {}", storage.string());
        return webkit_website_data_manager_new_ephemeral();
    }
    return webkit_website_data_manager_new("base-data-directory", (storage / "data").c_str(), "base-cache-directory",
                                           (storage / "cache").c_str(), nullptr);
}

/// The build's captcha provider; under automation, tests may name a stand-in of their own.
std::string provider_in_effect(Automation automation)
{
    const char* stand_in = std::getenv("TAVIX_CAPTCHA_ORIGIN");
    if (automation == Automation::On && stand_in)
        if (auto origin = provider_origin(stand_in))
            return *origin;
    return std::string(build_settings::captcha_origin);
}

/// Which of the pages' files a scheme serves: the captcha's scheme has its document and scripts alone.
bool serves(std::string_view scheme, std::string_view path)
{
    return scheme != captcha_scheme || path == "/captcha.html" || path.starts_with("/assets/");
}

} // namespace

WebContext::WebContext(PageFiles pages, const std::filesystem::path& storage, Automation automation)
    : m_pages(std::move(pages))
    , m_provider(provider_in_effect(automation))
    , m_policy(content_security_policy(server_base()))
    , m_captcha_policy(captcha_policy(m_provider))
    , m_automation(automation)
    , m_settings(make_settings(automation))
{
    const Ref<WebKitWebsiteDataManager> data(storage_in(storage));
    m_context.reset(webkit_web_context_new_with_website_data_manager(data.get()));
    WebKitWebContext* context = m_context.get();
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    set_languages(context);

    const auto on_request = [](WebKitURISchemeRequest* request, gpointer self) {
        static_cast<const WebContext*>(self)->serve(request);
    };
    webkit_web_context_register_uri_scheme(context, page_scheme, on_request, this, nullptr);
    // Web Crypto exists only in a secure context, and module scripts are fetched with CORS.
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, page_scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, page_scheme);
    webkit_web_context_register_uri_scheme(context, captcha_scheme, on_request, this, nullptr);
    webkit_security_manager_register_uri_scheme_as_secure(security, captcha_scheme);

    follow_animations();
    connect<&WebContext::follow_animations>(gtk_settings_get_default(), "notify::gtk-enable-animations", this);

    if (automation == Automation::On) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        connect<&WebContext::on_automation_started>(context, "automation-started", this);
    }
}

WebContext::~WebContext()
{
    disconnect(gtk_settings_get_default(), this);
    disconnect(m_context.get(), this);
}

void WebContext::follow_animations()
{
    // WebKit tells the pages of reduced motion by this, yet glides through every scroll all the same.
    gboolean animations = TRUE;
    g_object_get(gtk_settings_get_default(), "gtk-enable-animations", &animations, nullptr);
    webkit_settings_set_enable_smooth_scrolling(m_settings.get(), animations);
}

WebKitWebView* WebContext::create_view(WebKitUserContentManager* scripts)
{
    // A related view shares the other's process, and takes its context and automation from it.
    gpointer object =
        m_views.empty() ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_context.get(), "settings",
                                       m_settings.get(), "user-content-manager", scripts, "is-controlled-by-automation",
                                       static_cast<gboolean>(m_automation == Automation::On), nullptr)
                        : g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", m_views.front(), "settings",
                                       m_settings.get(), "user-content-manager", scripts, nullptr);
    connect<&WebContext::on_view_destroyed>(object, "destroy", this);
    return m_views.emplace_back(WEBKIT_WEB_VIEW(object));
}

void WebContext::serve(WebKitURISchemeRequest* request) const
{
    const std::string_view scheme = webkit_uri_scheme_request_get_scheme(request);
    const std::string_view path = webkit_uri_scheme_request_get_path(request);
    const bool captcha = scheme == captcha_scheme;
    auto file = serves(scheme, path) ? m_pages.find(path) : std::nullopt;
    // The captcha's document learns from here where the provider's script comes from.
    if (file && captcha && path == "/captcha.html")
        file->content = fill_in_provider(std::move(file->content), m_provider);
    const std::string_view content = file ? std::string_view(file->content) : "";
    const auto size = static_cast<gssize>(content.size());
    const Ref<GInputStream> body(
        g_memory_input_stream_new_from_data(g_memdup2(content.data(), content.size()), size, g_free));
    const Ref<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(body.get(), size));

    const char* type = file ? file->content_type : "text/plain";
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", type);
    soup_message_headers_append(headers, "Content-Security-Policy",
                                captcha ? m_captcha_policy.c_str() : m_policy.c_str());
    webkit_uri_scheme_response_set_http_headers(response.get(), headers);
    webkit_uri_scheme_response_set_content_type(response.get(), type);
    webkit_uri_scheme_response_set_status(response.get(), file ? SOUP_STATUS_OK : SOUP_STATUS_NOT_FOUND, nullptr);
    webkit_uri_scheme_request_finish_with_response(request, response.get());
}

void WebContext::on_view_destroyed(WebKitWebView* view)
{
    std::erase(m_views, view);
}

void WebContext::on_automation_started(WebKitAutomationSession* session)
{
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, std::string(product_name).c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    connect<&WebContext::first_view>(session, "create-web-view", this);
}

WebKitWebView* WebContext::first_view()
{
    return m_views.empty() ? nullptr : m_views.front();
}

} // namespace tavix::desktop
