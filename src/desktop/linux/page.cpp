#include "desktop/linux/page.h"

#include "base/crypto.h"
#include "base/json.h"
#include "base/log.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace tavix::desktop {

namespace {

using namespace std::chrono_literals;

/// Keeps a page that dies at every load from taking a whole core.
constexpr auto reload_delay = 500ms;

/// How long the pages' process may stay unanswering, once WebKit has found it so (after some 3 seconds
/// without an answer), before it is ended and every window's page is loaded again. All windows share
/// that process, alert windows too, so one that never answers again would keep every alert from showing.
/// A page that is only slow answers well within this: the longest silence measured, a full calendar's
/// Week drawn with the program held to a sixth of a core, is under 7 seconds.
constexpr auto unresponsive_grace = 30s;

/// The grace time, which journeys may shorten through TAVIX_UNRESPONSIVE_GRACE_MS.
std::chrono::milliseconds grace_time()
{
    const char* chosen = std::getenv("TAVIX_UNRESPONSIVE_GRACE_MS");
    const std::string_view text = chosen ? chosen : "";
    long long milliseconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), milliseconds);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || milliseconds <= 0)
        return unresponsive_grace;
    return std::chrono::milliseconds(milliseconds);
}

/// The counterpart of `Host` in web/src/bridge/host.ts. A message is three lines: the pass, the
/// command and the arguments. Values cross as JSON text, many times faster than as objects. A command
/// answered in lines carries, after an "@", the token of the lines that the page has.
constexpr auto host_script = R"js(
globalThis.tavixHost = ((handler, pass) => {{
  const post = (command, args) =>
    handler.postMessage(`${{pass}}\n${{command}}\n${{args}}`).catch((error) => {{
      throw error.message;
    }});
  return {{
    label: {label},
    call: post,
    lines: (command, args, known) => post(`${{command}}@${{known}}`, args),
  }};
}})(webkit.messageHandlers.tavix, {pass});
)js";

std::string js_string(std::string_view text)
{
    return json::to_text(std::string(text));
}

/// WebKit zooms a page by the desktop's text scaling, but leaves that out of the two numbers by which the
/// pages size their windows.
constexpr auto scale_script = R"js({{
  const unzoomed = (globalThis.tavixUnzoomed ??= {{
    ratio: Object.getOwnPropertyDescriptor(globalThis, 'devicePixelRatio').get.bind(globalThis),
    height: Object.getOwnPropertyDescriptor(Screen.prototype, 'availHeight').get.bind(screen),
  }});
  const define = (object, name, get) => Object.defineProperty(object, name, {{ get, configurable: true }});
  define(globalThis, 'devicePixelRatio', () => {0});
  define(screen, 'availHeight', () => (unzoomed.height() * unzoomed.ratio()) / {0});
}})js";

/// What assistive technology hears of the page. WebKit tells it of every focus that moves, also in a
/// window that is off screen, while a reader should hear only of the window in front. So off screen a
/// page keeps the focus that it is given until its window is activated; and an activated window tells
/// again of the control that has its focus, unheard by the page's own focus handlers. WebKit at times
/// leaves untold the focus that goes back to a button as its pop-up or dialog closes, which is told of
/// again then, while the window is still in front. A reader keeps the name that it once read of an
/// element, so the pages make an element anew when its name changes; a list whose active option is made
/// anew tells of it again.
constexpr auto reader_script = R"js({
  const focus = HTMLElement.prototype.focus;
  let onScreen = false;
  let held = null;
  let telling = false;
  const unheard = (event) => telling && event.stopImmediatePropagation();
  for (const kind of ['blur', 'focusout', 'focus', 'focusin']) addEventListener(kind, unheard, true);
  HTMLElement.prototype.focus = function (options) {
    if (onScreen) {
      held = null;
      return focus.call(this, options);
    }
    held = { element: this, options };
  };

  /** Tells of the active option of a list, as WebKit does only when the list's attribute changes. */
  const putBack = new Map();
  // Whoever else sets or removes the attribute meanwhile has the last word.
  const others = new MutationObserver((changes) => changes.forEach(({ target }) => putBack.delete(target)));
  const tellOption = (list) => {
    const option = list.getAttribute('aria-activedescendant');
    if (!option) return;
    others.observe(list, { attributes: true, attributeFilter: ['aria-activedescendant'] });
    list.removeAttribute('aria-activedescendant');
    others.takeRecords();
    putBack.set(list, option);
    // Put back within the same frame, it would not have changed for WebKit.
    requestAnimationFrame(() =>
      requestAnimationFrame(() => {
        if (putBack.get(list) !== option) return;
        putBack.delete(list);
        list.setAttribute('aria-activedescendant', option);
        others.takeRecords();
      }),
    );
  };
  const tellAgain = () => {
    const focused = document.activeElement;
    if (!onScreen || !(focused instanceof HTMLElement) || focused === document.body) return;
    telling = true;
    try {
      focused.blur();
      focus.call(focused, { preventScroll: true });
    } finally {
      telling = false;
    }
    tellOption(focused);
  };
  const tellIfInFront = () => document.hasFocus() && tellAgain();
  const closed = (event) => (event.type === 'close' || event.newState === 'closed') && setTimeout(tellIfInFront);
  addEventListener('toggle', closed, true);
  addEventListener('close', closed, true);
  // A list that takes the focus tells of its active option, and so does one whose active option is made
  // anew, as the pages do when its name changes.
  addEventListener('focusin', ({ target }) => telling || tellOption(target), true);
  new MutationObserver((changes) => {
    const focused = document.activeElement;
    const option = onScreen && focused?.getAttribute('aria-activedescendant');
    if (!option) return;
    const isOption = (node) => node instanceof Element && (node.id === option || node.querySelector(`[id="${CSS.escape(option)}"]`));
    if (changes.some(({ addedNodes }) => [...addedNodes].some(isOption))) tellOption(focused);
  }).observe(document, { subtree: true, childList: true });

  globalThis.tavixReader = {
    get onScreen() {
      return onScreen;
    },
    set onScreen(shown) {
      const cameOn = shown && !onScreen;
      onScreen = shown;
      // The page says again what it could not say out of sight.
      if (cameOn) dispatchEvent(new Event('tavixonscreen'));
    },
    /** The window was activated. */
    tell() {
      const [waiting, before] = [held, document.activeElement];
      held = null;
      if (waiting?.element.isConnected) focus.call(waiting.element, waiting.options);
      // A focus that moved has been told of.
      if (document.activeElement === before) tellAgain();
    },
  };
})js";

/// Runs in the top frame of the program's page, before the page's own scripts.
UserScript add_script(WebKitUserContentManager* scripts, const std::string& source)
{
    const auto pattern = fmt::format("{}/*", page_origin);
    const std::array<const char*, 2> own_pages{pattern.c_str(), nullptr};
    UserScript script(webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, own_pages.data(), nullptr));
    webkit_user_content_manager_add_script(scripts, script.get());
    return script;
}

/// Cuts the first line off `text`.
std::string_view take_line(std::string_view& text)
{
    const auto line = text.substr(0, text.find('\n'));
    text.remove_prefix(std::min(text.size(), line.size() + 1));
    return line;
}

/// The answer as it crosses to the page. Text of ASCII alone is kept a byte a character on the way and in
/// the page, where it is made, sent and parsed faster, so the few other characters of an answer, such as
/// the dashes between times, go as escapes.
std::string for_page(const std::string& answer)
{
    return json::bytes_beyond_ascii(answer) * 16 <= answer.size() ? json::ascii_escaped(answer) : answer;
}

/// A string of the page's script engine. Made from bytes, rather than from a C string, text of ASCII alone
/// is copied as it stands instead of by way of UTF-16.
Ref<JSCValue> page_string(JSCContext* context, std::string text)
{
    auto* owned = new std::string(std::move(text));
    const auto free_text = [](gpointer text) { delete static_cast<std::string*>(text); };
    const std::unique_ptr<GBytes, Releaser<g_bytes_unref>> bytes(
        g_bytes_new_with_free_func(owned->data(), owned->size(), free_text, owned));
    return Ref<JSCValue>(jsc_value_new_string_from_bytes(context, bytes.get()));
}

/// A page's promise. It is settled, and let go, on the UI thread.
struct Reply {
    WebKitScriptMessageReply* message;
    JSCContext* context;

    void settle(const Result<std::string>& answer) const
    {
        if (answer) {
            const auto text = page_string(context, for_page(*answer));
            webkit_script_message_reply_return_value(message, text.get());
        } else {
            const auto text = take_string(g_utf8_make_valid(answer.error().text.c_str(), -1));
            webkit_script_message_reply_return_error_message(message, text.c_str());
        }
        webkit_script_message_reply_unref(message);
        g_object_unref(context);
    }
};

bool is_allowed(WebKitNavigationPolicyDecision* decision, std::string_view captcha_provider)
{
    // This cannot tell the frames apart; the answer to the request can.
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
    const std::string_view uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    return uri == page_address || is_frame_address(uri, captcha_provider);
}

bool is_allowed(WebKitResponsePolicyDecision* decision)
{
    const std::string_view uri = webkit_uri_response_get_uri(webkit_response_policy_decision_get_response(decision));
    if (webkit_response_policy_decision_is_main_frame_main_resource(decision))
        return uri == page_address;
    return webkit_response_policy_decision_is_mime_type_supported(decision);
}

} // namespace

Page::Page(WebContext& context, MainLoop& loop, const WindowOptions& options, Listener listener)
    : m_loop(loop)
    , m_label(options.label)
    , m_reads_clipboard(options.reads_clipboard)
    , m_listener(std::move(listener))
    , m_pass(crypto::random_uuid())
    , m_captcha_provider(context.captcha_provider())
    , m_scripts(webkit_user_content_manager_new())
{
    add_script(m_scripts.get(),
               fmt::format(host_script, fmt::arg("label", js_string(m_label)), fmt::arg("pass", js_string(m_pass))));
    connect<&Page::on_message>(m_scripts.get(), "script-message-with-reply-received::tavix", this);
    webkit_user_content_manager_register_script_message_handler_with_reply(m_scripts.get(), "tavix", nullptr);

    m_view.reset(g_object_ref_sink(context.create_view(m_scripts.get())));
    connect<&Page::on_policy>(m_view.get(), "decide-policy", this);
    connect<&Page::on_permission>(m_view.get(), "permission-request", this);
    connect<&Page::on_load_changed>(m_view.get(), "load-changed", this);
    connect<&Page::on_process_ended>(m_view.get(), "web-process-terminated", this);
    connect<&Page::on_responsiveness_changed>(m_view.get(), "notify::is-web-process-responsive", this);

    add_script(m_scripts.get(), reader_script);
    set_on_screen(false);
}

Page::~Page()
{
    disconnect(m_scripts.get(), this);
    disconnect(m_view.get(), this);
}

void Page::load()
{
    webkit_web_view_load_uri(m_view.get(), page_address);
}

void Page::run(const std::string& script)
{
    webkit_web_view_evaluate_javascript(m_view.get(), script.data(), static_cast<gssize>(script.size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
}

void Page::set_on_screen(bool on_screen)
{
    if (m_screen_script && m_on_screen == on_screen)
        return;
    m_on_screen = on_screen;
    if (m_screen_script)
        webkit_user_content_manager_remove_script(m_scripts.get(), m_screen_script.get());
    const auto script = fmt::format("globalThis.tavixReader.onScreen = {};", on_screen);
    m_screen_script = add_script(m_scripts.get(), script);
    if (webkit_web_view_get_uri(m_view.get()))
        run(script + "void 0");
}

void Page::tell_focus()
{
    if (m_on_screen)
        run("void globalThis.tavixReader?.tell()");
}

void Page::deliver(const Event& event)
{
    run(fmt::format("void globalThis.tavixHost?.onEvent?.({}, {})", js_string(event.name), js_string(event.payload)));
}

void Page::set_scale(double scale)
{
    const auto script = fmt::format(scale_script, scale);
    add_script(m_scripts.get(), script);
    if (webkit_web_view_get_uri(m_view.get()))
        run(script + "void 0");
}

void Page::set_dark(bool dark)
{
    GdkRGBA color{};
    gdk_rgba_parse(&color, dark ? "#202020" : "#f3f3f3");
    webkit_web_view_set_background_color(m_view.get(), &color);
}

gboolean Page::on_message(JSCValue* message, WebKitScriptMessageReply* reply)
{
    const auto text = jsc_value_is_string(message) ? take_string(jsc_value_to_string(message)) : "";
    std::string_view rest = text;
    if (!crypto::equal_secrets(take_line(rest), m_pass)) {
        webkit_script_message_reply_return_error_message(reply, "This frame may not call commands");
        return TRUE;
    }
    auto command = take_line(rest);
    const auto marker = command.find('@');
    const auto known = marker == std::string_view::npos ? std::string_view() : command.substr(marker + 1);
    command = command.substr(0, marker);
    const Reply promise{webkit_script_message_reply_ref(reply), g_object_ref(jsc_value_get_context(message))};
    std::shared_ptr<LineMemory> lines;
    if (marker != std::string_view::npos) {
        auto& memory = m_lines[std::string(command)];
        lines = memory ? memory : (memory = std::make_shared<LineMemory>());
    }
    const auto answer = [&loop = m_loop, promise, lines, known = std::string(known)](Result<std::string> result) {
        if (lines && result)
            result = lines->delta(std::move(*result), known);
        loop.post([promise, result = std::move(result)] { promise.settle(result); });
    };
    m_listener.on_call({m_label, std::string(command), std::string(rest), answer});
    return TRUE;
}

gboolean Page::on_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type)
{
    const bool allowed = type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE
                             ? is_allowed(WEBKIT_RESPONSE_POLICY_DECISION(decision))
                             : type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
                                   is_allowed(WEBKIT_NAVIGATION_POLICY_DECISION(decision), m_captcha_provider);
    if (allowed)
        webkit_policy_decision_use(decision);
    else
        webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean Page::on_permission(WebKitPermissionRequest* request)
{
    if (m_reads_clipboard && WEBKIT_IS_CLIPBOARD_PERMISSION_REQUEST(request))
        webkit_permission_request_allow(request);
    else
        webkit_permission_request_deny(request);
    return TRUE;
}

void Page::on_load_changed(WebKitLoadEvent event)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    // An "about:" page has no response that could have been refused.
    if (g_str_has_prefix(webkit_web_view_get_uri(m_view.get()), "about:"))
        load();
    else
        m_listener.on_loaded();
}

void Page::on_responsiveness_changed()
{
    ++m_responsiveness_changes;
    const auto now = std::chrono::steady_clock::now();
    if (webkit_web_view_get_is_web_process_responsive(m_view.get())) {
        const auto silent = std::chrono::duration<double>(now - m_unanswering_since).count();
        log::windows.info("{} window: its page answers again after {:.1f} s", m_label, silent);
        return;
    }
    m_unanswering_since = now;
    log::windows.info("{} window: its page does not answer", m_label);
    m_loop.post_after(grace_time(), [alive = std::weak_ptr(m_alive), change = m_responsiveness_changes] {
        const auto page = alive.lock();
        if (page && (*page)->m_responsiveness_changes == change)
            (*page)->end_unanswering_process();
    });
}

void Page::end_unanswering_process()
{
    if (webkit_web_view_get_is_web_process_responsive(m_view.get()))
        return;
    log::windows.warn("{} window: its page has stopped answering, so the pages' process is ended", m_label);
    webkit_web_view_terminate_web_process(m_view.get());
}

void Page::on_process_ended()
{
    log::windows.warn("{} window: its page ended and is loaded again", m_label);
    m_loop.post_after(reload_delay, [alive = std::weak_ptr(m_alive)] {
        if (const auto page = alive.lock())
            (*page)->load();
    });
}

} // namespace tavix::desktop
