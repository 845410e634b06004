/*
 * Hands one registry to each group of editing commands in turn; a new group is bound with the
 * others only once it is called here.
 */
#include "commands/editing/bindings.h"

namespace tavix::commands {

void bind_editing_commands(Registry& registry)
{
    bind_form_commands(registry);
    bind_form_steps(registry);
    bind_form_view(registry);
    bind_item_commands(registry);
    bind_label_commands(registry);
    bind_move_item(registry);
    bind_overlaps(registry);
    bind_quick_add(registry);
    bind_recently_deleted(registry);
    bind_undo(registry);
}

} // namespace tavix::commands
