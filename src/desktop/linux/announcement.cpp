/*
 * Gives each text an accessible object of its own under the window's and then reports that it
 * shows. The objects wait in a queue, which lets go of the oldest once it is over its limit.
 */
#include "desktop/linux/announcement.h"

#include "desktop/linux/object_language.h"

namespace {

struct TavixAnnouncement {
    AtkObject parent;
};

struct TavixAnnouncementClass {
    AtkObjectClass parent;
};

G_DEFINE_TYPE(TavixAnnouncement, tavix_announcement, ATK_TYPE_OBJECT)

/// It shows for as long as the window does: a screen reader reads a notification only when it shows.
AtkStateSet* shown_states(AtkObject* /*object*/)
{
    // The caller owns the set it gets, so each call makes a new one.
    AtkStateSet* states = atk_state_set_new();
    atk_state_set_add_state(states, ATK_STATE_VISIBLE);
    atk_state_set_add_state(states, ATK_STATE_SHOWING);
    return states;
}

void tavix_announcement_class_init(TavixAnnouncementClass* type)
{
    ATK_OBJECT_CLASS(type)->ref_state_set = shown_states;
}

void tavix_announcement_init(TavixAnnouncement* /*announcement*/) {}

} // namespace

namespace tavix::desktop {

Announcement::Announcement(AtkObject* window)
    : m_window(window)
{}

Announcement::~Announcement()
{
    for (auto* said : m_said)
        g_object_unref(said);
}

void Announcement::say(const std::string& text)
{
    auto* const said = ATK_OBJECT(g_object_new(tavix_announcement_get_type(), nullptr));
    atk_object_set_role(said, ATK_ROLE_NOTIFICATION);
    atk_object_set_parent(said, m_window);
    // A later change of language leaves the texts already said as they were.
    if (!m_language.empty())
        set_object_language(said, m_language);
    atk_object_set_name(said, text.c_str());
    m_said.push_back(said);
    // The seventeenth text drops the first.
    if (m_said.size() > kept) {
        g_object_unref(m_said.front());
        m_said.pop_front();
    }
    // This comes last, so that a reader that hears of it finds the role, name and language in
    // place.
    atk_object_notify_state_change(said, ATK_STATE_SHOWING, TRUE);
}

void Announcement::set_language(const std::string& code)
{
    m_language = code;
}

} // namespace tavix::desktop
