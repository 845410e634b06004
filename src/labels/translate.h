#pragma once

#include "base/language.h"

#include <array>
#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

// Every text that the user sees is written in English and looked up by that wording. A key may end
// in "|" and a note on its context ("May|month"), which English leaves out.
namespace tavix::labels {

/// The language of every text made from now on, for the whole process. Applying the settings sets it.
Language current_language();
void set_current_language(Language language);

/// The current language's wording of a key. The result lives as long as the process or, where there is
/// no translation, as long as `key`.
std::string_view tr(std::string_view key);

/// Why something failed, a sentence of its own set into another as a value: `trf("Couldn't sync: {0}", Reason{why})`.
struct Reason {
    std::string_view text;
};

/// A reason set right after a colon, begun as the language begins a whole sentence there: German gives it a
/// capital ("Synchronisierung fehlgeschlagen: Der Server antwortete mit 503"), the other languages here keep it as
/// it is. A reason that begins with a value such as a link is kept as it is too.
std::string reason_after_colon(std::string_view reason);

/// `pattern` with "{0}", "{1}" ... replaced by the values. Other braces stay as they are. A value that holds an
/// embedding, an override or an isolate of direction is set inside an isolate of its own (U+2068 … U+2069), and
/// so is a value with a letter written against the language's direction (left to right in Arabic, right to left
/// in the others). The values marked in `reasons` that follow a colon begin as `reason_after_colon` says.
std::string fill_placeholders(std::string_view pattern, std::span<const std::string_view> values,
                              std::span<const bool> reasons = {});

/// A text of the current language that the desktop lays out on its own, the tray's tooltip and menu or a
/// notification, with its direction stated where the desktop would take it the other way (`text::stating_direction`).
std::string desktop_text(std::string_view text);

/// A count as the current language writes it, in the Latin digits that every window shows: "12,345", "12.345",
/// "12 345", "1,00,000"; a count below a thousand as it is.
std::string count_text(std::int64_t count);

namespace detail {

inline std::string_view placeholder_text(std::string_view text)
{
    return text;
}

inline std::string_view placeholder_text(Reason reason)
{
    return reason.text;
}

std::string placeholder_text(std::integral auto number)
{
    return std::to_string(number);
}

inline std::string_view count_placeholder_text(std::string_view text)
{
    return text;
}

std::string count_placeholder_text(std::integral auto number)
{
    return count_text(static_cast<std::int64_t>(number));
}

} // namespace detail

/// `tr`, with the placeholders filled by texts, whole numbers and reasons: `trf("{0} of {1}", 2, name)`.
std::string trf(std::string_view key, const auto&... values)
{
    return fill_placeholders(
        tr(key), std::array<std::string_view, sizeof...(values)>{detail::placeholder_text(values)...},
        std::array<bool, sizeof...(values)>{std::same_as<std::remove_cvref_t<decltype(values)>, Reason>...});
}

/// The current language's form of a counted text for `count`: in each language a counted text has a form for
/// each of its plural categories ("1 jour" and "0 jour" share one in French; Arabic has six). English and a
/// text that is not counted have the one wording of `tr`.
std::string_view tr_form(std::int64_t count, std::string_view key);

/// `trf` with the form of `key` that suits `count`, which is usually among the values too:
/// `trf_count(n, "{0}: {1} reminders and events", name, n)`. Its whole numbers are counts, written by `count_text`.
std::string trf_count(std::int64_t count, std::string_view key, const auto&... values)
{
    return fill_placeholders(tr_form(count, key), std::array<std::string_view, sizeof...(values)>{
                                                      detail::count_placeholder_text(values)...});
}

/// The wording that goes with a count, which may hold the count as "{0}" or leave it to the caller ("days" in
/// "every 3 days"): `one` for exactly 1, which each language words as it likes ("Done once"), else the form of
/// `many` that suits the count.
std::string_view tr_count_form(std::int64_t count, std::string_view one, std::string_view many);

/// `tr_count_form` with the count in it: "Done once", "Done 3 times".
std::string tr_count(std::int64_t count, std::string_view one, std::string_view many);

} // namespace tavix::labels
