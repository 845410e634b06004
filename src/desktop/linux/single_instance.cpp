#include "desktop/linux/single_instance.h"

#include "base/files.h"
#include "desktop/linux/gobject.h"
#include "desktop/product.h"

#include <gio/gio.h>

namespace tavix::desktop {

namespace {

class BusInstance final : public SingleInstance {
public:
    explicit BusInstance(Ref<GApplication> application)
        : m_application(std::move(application))
    {
        connect<&BusInstance::on_activate>(m_application.get(), "activate", this);
    }

    void on_second_start(std::function<void()> action) override { m_action = std::move(action); }

private:
    void on_activate()
    {
        if (m_action)
            m_action();
    }

    Ref<GApplication> m_application;
    std::function<void()> m_action;
};

} // namespace

Result<std::unique_ptr<SingleInstance>> SingleInstance::claim(const std::filesystem::path& state_folder,
                                                              const std::filesystem::path& data_folder)
{
    Ref<GApplication> application(g_application_new(identifier.data(), G_APPLICATION_DEFAULT_FLAGS));
    GlibError error;
    if (!g_application_register(application.get(), nullptr, error.out()))
        return fail(error.text());
    if (g_application_get_is_remote(application.get())) {
        g_application_activate(application.get());
        g_dbus_connection_flush_sync(g_application_get_dbus_connection(application.get()), nullptr, nullptr);
        return nullptr;
    }
    // The bus cannot tell of a copy in another session, or in one without a bus, and two copies would write over
    // each other's files. Always in this order, so that of two copies that start at once one gets both.
    if (!files::hold_folder(state_folder) || !files::hold_folder(data_folder))
        return fail("it is already running in another session");
    return std::make_unique<BusInstance>(std::move(application));
}

} // namespace tavix::desktop
