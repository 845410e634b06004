#pragma once

#include "base/result.h"
#include "commands/context.h"
#include "store/settings.h"

#include <functional>
#include <initializer_list>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>

// The frame of a setting command: it checks its arguments, saves its change, and only then acts on it.

namespace tavix::commands {

using store::Settings;

/// Loads, changes and saves the settings under their lock.
Result<void> save(Context& context, const std::function<void(Settings&)>& change);

/// The same for a single setting.
template <typename T>
Result<void> save(Context& context, T Settings::* setting, const std::type_identity_t<T>& value)
{
    return save(context, [&](Settings& settings) { settings.*setting = value; });
}

/// Passes on the outcome of a save. After a good one every open window asks again for what it shows.
Result<void> redraw_after(Context& context, Result<void> saved);

/// A default is stored by leaving the setting unset.
template <typename T>
std::optional<T> unless_default(T value, const std::type_identity_t<T>& default_value = {})
{
    if (value == default_value)
        return std::nullopt;
    return value;
}

/// The value when it is one of those that are stored; any other stands for the default.
std::optional<std::string> if_among(const std::string& value, std::initializer_list<std::string_view> stored);

/// The minute of the day of a time that the user typed.
Result<std::int32_t> typed_minute_of_day(std::string_view hour, std::string_view minute);

/// The values in ascending order, each once.
template <typename T>
std::vector<T> sorted_set(const std::vector<T>& values)
{
    const std::set<T> unique(values.begin(), values.end());
    return {unique.begin(), unique.end()};
}

} // namespace tavix::commands
