#include "desktop/linux/object_language.h"

#include <unordered_map>

namespace {

GQuark language_quark()
{
    static const GQuark quark = g_quark_from_static_string("tavix-language");
    return quark;
}

using LocaleReader = const gchar* (*)(AtkObject*);

/// The locale reader that each class had before it was given the one below. UI thread only.
std::unordered_map<GType, LocaleReader>& earlier_locale_readers()
{
    static std::unordered_map<GType, LocaleReader> readers;
    return readers;
}

/// The language given to the object, else what its class would have said.
const gchar* own_locale(AtkObject* object)
{
    if (const auto* code = static_cast<const gchar*>(g_object_get_qdata(G_OBJECT(object), language_quark())))
        return code;
    // A class made after its parent was given this reader has it too, and the parent's earlier one.
    for (auto type = G_OBJECT_TYPE(object); type != 0; type = g_type_parent(type)) {
        if (const auto earlier = earlier_locale_readers().find(type); earlier != earlier_locale_readers().end())
            return earlier->second ? earlier->second(object) : nullptr;
    }
    return nullptr;
}

/// Gives the object's class the locale reader above, once: GTK's accessible classes have no other way
/// to tell a language of their own.
void read_locale_by_object(AtkObject* object)
{
    auto* type = ATK_OBJECT_GET_CLASS(object);
    if (type->get_object_locale == own_locale)
        return;
    earlier_locale_readers().emplace(G_OBJECT_TYPE(object), type->get_object_locale);
    type->get_object_locale = own_locale;
}

} // namespace

namespace tavix::desktop {

void set_object_language(AtkObject* object, const std::string& code)
{
    read_locale_by_object(object);
    g_object_set_qdata_full(G_OBJECT(object), language_quark(), g_strdup(code.c_str()), g_free);
}

} // namespace tavix::desktop
