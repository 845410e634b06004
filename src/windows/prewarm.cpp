/*
 * Walks the list of secondary labels with one cursor: it makes a window, then halts until that
 * page loads or its time runs out. An open asked for halts it too. Whatever ends a wait calls
 * `advance` again, which goes on only when neither countdown is running.
 */
#include "windows/prewarm.h"

namespace tavix::windows {

namespace {

/// How long a page may take before the others go on without it.
constexpr std::chrono::seconds patience(3);

} // namespace

void Prewarm::start()
{
    m_next = 0;
    advance();
}

void Prewarm::on_open_asked()
{
    m_open_wait.start(patience, [this] { advance(); });
}

void Prewarm::on_open_shown()
{
    m_open_wait.stop();
    advance();
}

void Prewarm::on_page_loaded(std::string_view label)
{
    if (label != m_loading)
        return;
    m_load_wait.stop();
    advance();
}

void Prewarm::advance()
{
    while (m_next < secondary_labels.size() && !m_open_wait.is_running() && !m_load_wait.is_running()) {
        if (!m_book.find_visible(main_label)) {
            // With the cursor at the end, later events do nothing until `start` sets it back.
            m_next = secondary_labels.size();
            return;
        }
        const auto label = secondary_labels.at(m_next++);
        const auto owner = label == popup_label ? form_label : main_label;
        // A label skipped here starts no wait, so the loop tries the next at once.
        if (m_book.find(label) || !m_book.find(owner) || !m_book.create(label, owner))
            continue;
        m_loading = label;
        m_load_wait.start(patience, [this] { advance(); });
    }
}

} // namespace tavix::windows
