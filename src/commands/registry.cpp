/*
 * Finds commands by name and runs their handlers on parsed JSON arguments, giving bad calls back
 * as failures but throwing when a name is bound twice.
 */
#include "commands/registry.h"

#include <stdexcept>

namespace tavix::commands {

// The map keeps only a view of the name, so the characters behind it must outlive the registry, as
// a literal's do.
void Registry::add(std::string_view name, Kind kind, Handler handler)
{
    if (!m_commands.try_emplace(name, kind, std::move(handler)).second)
        throw std::logic_error(fmt::format("the command {} is bound twice", name));
}

std::optional<Registry::Kind> Registry::kind_of(std::string_view name) const
{
    const auto found = m_commands.find(name);
    return found == m_commands.end() ? std::nullopt : std::optional(found->second.kind);
}

std::vector<std::string_view> Registry::names() const
{
    std::vector<std::string_view> all;
    all.reserve(m_commands.size());
    for (const auto& [name, command] : m_commands)
        all.push_back(name);
    return all;
}

Result<std::string> Registry::call(Context& context, const Caller& caller, std::string_view name,
                                   std::string_view arguments) const
{
    const auto found = m_commands.find(name);
    if (found == m_commands.end())
        return fail("Command {} not found", name);
    // Empty text counts as an empty object, so a command without required keys can be called with
    // no arguments.
    const auto document = json::Document::parse(arguments.empty() ? "{}" : arguments);
    if (!document)
        return fail("invalid args for command `{}`: {}", name, document.error().text);
    return found->second.handler({context, caller, name, document->root()});
}

void Registry::ParameterReader::refuse(std::string_view key, std::string_view reason)
{
    // The handler reads all parameters before it checks the outcome, so later ones may fail too;
    // only the first failure is kept.
    if (m_outcome)
        m_outcome = fail("invalid args `{}` for command `{}`: {}", key, m_call.name, reason);
}

void Registry::ParameterReader::refuse_missing(std::string_view key)
{
    refuse(key, fmt::format("command {} missing required key {}", m_call.name, key));
}

} // namespace tavix::commands
