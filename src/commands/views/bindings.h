#pragma once

namespace tavix::commands {

class Registry;

/// Binds the commands that only show: the List, the calendar, an item's detail and the pages' texts.
void bind_views_commands(Registry& registry);

/// The part of them that hands texts to the pages.
void bind_text_commands(Registry& registry);

} // namespace tavix::commands
