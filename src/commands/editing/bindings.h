#pragma once

namespace tavix::commands {

class Registry;

/// Binds every command that adds, changes or removes items and labels.
void bind_editing_commands(Registry& registry);

/// Its parts, each in the file of that name.
void bind_form_commands(Registry& registry);
void bind_form_steps(Registry& registry);
void bind_form_view(Registry& registry);
void bind_item_commands(Registry& registry);
void bind_label_commands(Registry& registry);
void bind_move_item(Registry& registry);
void bind_overlaps(Registry& registry);
void bind_quick_add(Registry& registry);
void bind_recently_deleted(Registry& registry);
void bind_undo(Registry& registry);

} // namespace tavix::commands
