#pragma once

#include <string_view>

namespace tavix::desktop {

/// Whether `text` is a plain http or https address that is safe to hand to the browser: something
/// follows the scheme, and it holds no white space, control character or double quote.
bool is_web_address(std::string_view text);

} // namespace tavix::desktop
