#include "lib/catalogue.h"

#include "commands/shell/bind.h"

namespace tavix::lib {

const commands::Registry& catalogue()
{
    static const auto all = [] {
        commands::Registry registry;
        commands::bind_window_commands(registry);
        commands::bind_page_operations(registry);
        return registry;
    }();
    return all;
}

} // namespace tavix::lib
