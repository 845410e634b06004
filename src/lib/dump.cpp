#include "lib/dump.h"

#include "base/json.h"
#include "core/item_json.h"
#include "store/store.h"

namespace tavix::lib {

Result<std::string> dump_list(const desktop::Folders& folders, const Clock&)
{
    return json::to_text(TRY(store::read_items(folders.data / "reminders.json")), json::Style::Pretty) + '\n';
}

} // namespace tavix::lib
