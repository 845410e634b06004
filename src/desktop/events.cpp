/*
 * Wraps a name and JSON text into an event, with or without a window label, and calls the
 * listeners on the sender's thread.
 */
#include "desktop/events.h"

namespace tavix::desktop {

void Events::emit(std::string_view name, std::string payload_json) const
{
    send({std::string(name), std::nullopt, std::move(payload_json)});
}

void Events::emit_to(std::string_view label, std::string_view name, std::string payload_json) const
{
    send({std::string(name), std::string(label), std::move(payload_json)});
}

void Events::listen(Listener listener)
{
    m_listeners.push_back(std::move(listener));
}

void Events::send(const Event& event) const
{
    // Listeners run in the order they were added.
    for (const auto& listener : m_listeners)
        listener(event);
}

} // namespace tavix::desktop
