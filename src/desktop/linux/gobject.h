#pragma once

#include <glib-object.h>

#include <memory>
#include <string>

namespace tavix::desktop {

template <auto release>
struct Releaser {
    void operator()(auto* pointer) const { release(pointer); }
};

/// Owns one reference to a GObject.
template <class T>
using Ref = std::unique_ptr<T, Releaser<g_object_unref>>;

using OwnedVariant = std::unique_ptr<GVariant, Releaser<g_variant_unref>>;

/// The content of a string that GLib allocated, which is freed. Null gives the empty text.
inline std::string take_string(char* text)
{
    const std::unique_ptr<char, Releaser<g_free>> owned(text);
    return text ? text : "";
}

/// Receives the error of one GLib call.
class GlibError {
public:
    GlibError() = default;
    GlibError(const GlibError&) = delete;
    GlibError& operator=(const GlibError&) = delete;
    ~GlibError() { g_clear_error(&m_error); }

    GError** out() { return &m_error; }
    explicit operator bool() const { return m_error != nullptr; }
    std::string text() const { return m_error ? m_error->message : "unknown error"; }
    bool is(GQuark domain, int code) const { return m_error && g_error_matches(m_error, domain, code); }

private:
    GError* m_error = nullptr;
};

template <auto method>
struct SignalThunk;

template <class Receiver, class Answer, class... Arguments, Answer (Receiver::*method)(Arguments...)>
struct SignalThunk<method> {
    static Answer call(Receiver* receiver, Arguments... arguments) { return (receiver->*method)(arguments...); }
};

/// Calls a member of `receiver` on a signal. The member takes the signal's own arguments, or the
/// first few of them. `disconnect` undoes it.
template <auto method>
void connect(gpointer sender, const char* signal, auto* receiver)
{
    g_signal_connect_swapped(sender, signal, G_CALLBACK(SignalThunk<method>::call), receiver);
}

inline void disconnect(gpointer sender, gpointer receiver)
{
    g_signal_handlers_disconnect_by_data(sender, receiver);
}

} // namespace tavix::desktop
