#pragma once

namespace tavix {

/// The program's own pages are served under this scheme, from this origin. The sync server lets them in.
inline constexpr auto page_scheme = "tavix";
inline constexpr auto page_origin = "tavix://localhost";

} // namespace tavix
