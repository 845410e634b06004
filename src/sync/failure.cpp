#include "sync/failure.h"

#include "base/log.h"
#include "labels/translate.h"
#include "sync/device_data.h"

namespace tavix::sync {

namespace {

constexpr int signed_out = 401;
constexpr int signed_out_elsewhere = 410;
constexpr int key_changed = 423;

void end_sign_in(store::State& state, std::string_view reason)
{
    state = {.email = state.email,
             .name = state.name,
             .error = std::string(reason),
             .key = state.key,
             .key_id = state.key_id};
}

void record(store::State& state, const Failure& failure)
{
    switch (failure.status) {
    case signed_out: end_sign_in(state, labels::tr("Signed out by the server: sign in again.")); break;
    case signed_out_elsewhere:
        end_sign_in(state, labels::tr("Signed out from another device: this device's reminders, events, labels and "
                                      "calendars are removed (your account keeps them)."));
        break;
    case key_changed:
        state.key.reset();
        state.key_id.reset();
        state.reseal = false;
        state.error = labels::tr("The account's key changed on another device: unlock sync here.");
        break;
    default: state.error = failure.text;
    }
}

} // namespace

void handle_sync_failure(const Device& device, store::ItemList& items, Controls& controls, const Failure& failure,
                         std::optional<How> mode)
{
    log::commands.error("sync: {}", failure.text);
    const bool is_signed_out = failure.status == signed_out || failure.status == signed_out_elsewhere;
    if (mode && !is_signed_out)
        controls.give_back(*mode);
    (void)device.store.change_sync_state([&](store::State& state) { record(state, failure); });

    if (failure.status == signed_out_elsewhere) {
        if (const auto deleted = delete_device_data(device.store, items, device.events); !deleted)
            log::commands.error("sync: signed out by the server, but nothing deleted: {}", deleted.error().text);
        if (device.forget_undo)
            device.forget_undo();
    }

    device.events.emit("sync");
    if (is_signed_out)
        device.events.emit("changed");
    else if (failure.status == key_changed)
        device.events.emit("locked");
}

} // namespace tavix::sync
