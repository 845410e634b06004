#include "desktop/linux/keyring.h"

#include "base/base64.h"
#include "desktop/linux/gobject.h"
#include "desktop/product.h"

#include <libsecret/secret.h>

#include <utility>

namespace tavix::desktop {

namespace {

const SecretSchema schema{.name = identifier.data(), .flags = SECRET_SCHEMA_NONE};

using Attributes = std::unique_ptr<GHashTable, Releaser<g_hash_table_unref>>;
using OwnedValue = std::unique_ptr<SecretValue, Releaser<secret_value_unref>>;

/// The schema's name alone finds the key.
Attributes no_attributes()
{
    return Attributes(g_hash_table_new(g_str_hash, g_str_equal));
}

/// Starts the service if the bus can. Where there is none, libsecret trips over itself and prints warnings.
bool service_answers()
{
    const Ref<GDBusConnection> bus(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    return bus && OwnedVariant(g_dbus_connection_call_sync(
                      bus.get(), "org.freedesktop.secrets", "/org/freedesktop/secrets", "org.freedesktop.DBus.Peer",
                      "Ping", nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr));
}

Result<Ref<SecretCollection>> default_collection()
{
    GlibError error;
    const Ref<SecretService> service(secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, error.out()));
    Ref<SecretCollection> collection;
    if (service) {
        collection.reset(secret_collection_for_alias_sync(service.get(), SECRET_COLLECTION_DEFAULT,
                                                          SECRET_COLLECTION_NONE, nullptr, error.out()));
    }
    if (!collection)
        return fail("{}: {}", keyring_failures::unavailable, error.text());
    return collection;
}

/// The key's item in any collection, locked or not; null when there is none.
Result<Ref<SecretItem>> find_item()
{
    GlibError error;
    GList* items = secret_service_search_sync(nullptr, &schema, no_attributes().get(), SECRET_SEARCH_LOAD_SECRETS,
                                              nullptr, error.out());
    if (error)
        return fail("{}: {}", keyring_failures::no_answer, error.text());
    Ref<SecretItem> item(items ? SECRET_ITEM(g_object_ref(items->data)) : nullptr);
    g_list_free_full(items, g_object_unref);
    return item;
}

/// The failure for a locked item or collection. With `on_answer`, the user is asked to unlock it.
std::unexpected<Error> locked(gpointer object, std::function<void()> on_answer)
{
    if (on_answer) {
        const auto answered = [](GObject*, GAsyncResult*, gpointer data) {
            const std::unique_ptr<std::function<void()>> action(static_cast<std::function<void()>*>(data));
            (*action)();
        };
        // The answer comes through the default main context, which is the UI thread's.
        GList objects{.data = object};
        secret_service_unlock(nullptr, &objects, nullptr, answered, new std::function(std::move(on_answer)));
    }
    return fail(keyring_failures::locked);
}

} // namespace

bool Keyring::is_present()
{
    // Without a default collection, keeping the key would ask the user to set a keyring up.
    return service_answers() && default_collection().has_value();
}

Result<std::optional<crypto::Key>> Keyring::find()
{
    const auto item = TRY(find_item());
    if (!item) {
        const auto collection = TRY(default_collection());
        if (secret_collection_get_locked(collection.get()))
            return locked(collection.get(), std::exchange(m_on_unlock_answered, {}));
        return std::nullopt;
    }
    const OwnedValue value(secret_item_get_secret(item.get()));
    if (!value)
        return locked(item.get(), std::exchange(m_on_unlock_answered, {}));
    gsize size = 0;
    const char* text = secret_value_get(value.get(), &size);
    return crypto::Key::from_bytes(base64::decode({text, size}).value_or(""));
}

Result<void> Keyring::keep(const crypto::Key& key)
{
    GlibError error;
    const auto label = fmt::format("{} key", product_name);
    if (!secret_password_storev_sync(&schema, no_attributes().get(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                     base64::encode(key.bytes()).c_str(), nullptr, error.out()))
        return fail("{}: {}", keyring_failures::not_kept, error.text());
    return {};
}

} // namespace tavix::desktop
