/*
 * Implements the desktop's service interfaces with plain members in place of a real tray, keyboard
 * or dialog. A call leaves its arguments in them, and some also steer the answer: a queue gives
 * one answer per call, and an optional, once set, refuses the call or replaces the system's
 * answer. The notifier, opener, clipboard and dialogs hold a mutex during their calls, while the
 * tray and the key have no lock.
 */
#pragma once

#include "desktop/desktop.h"
#include "desktop/system_session.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The desktop's small services, which record what they are asked and answer as a test has told them.
// Read and set their members only while no other thread is using them.
namespace tavix::desktop {

// Each setter replaces the value before it, so only the latest icon, tooltip and menu can be seen.
// Calling click plays the user's click; it is empty until show has been called.
struct MemoryTray final : Tray {
    void show(std::function<void()> action) override { click = std::move(action); }
    int icon_size() const override { return size; }
    void set_icon(const Image& image) override { icon = image; }
    void set_tooltip(const std::string& text) override { tooltip = text; }
    void set_menu(std::vector<MenuItem> items) override { menu = std::move(items); }
    bool has_place() const override { return placed; }

    int size = 16;
    bool placed = true;
    std::function<void()> click;
    Image icon;
    std::string tooltip;
    std::vector<MenuItem> menu;
};

// The letter is ignored, so calling press stands for pressing whichever key was asked for. Whether
// press holds a function is also what tells if the key is grabbed.
struct MemoryKey final : GlobalKey {
    Result<void> grab(char, std::function<void()> on_press) override
    {
        if (held_elsewhere)
            return fail("another program holds it");
        press = std::move(on_press);
        return {};
    }
    void release() override { press = nullptr; }
    bool is_grabbed() const override { return press != nullptr; }

    bool held_elsewhere = false;
    std::function<void()> press;
};

// Notifications are kept in the order they came, the oldest first.
struct MemoryNotifier final : Notifier {
    struct Notification {
        std::string title;
        std::string body;
    };

    void notify(const std::string& title, const std::string& body) override
    {
        const std::scoped_lock lock(mutex);
        shown.push_back({title, body});
    }

    std::mutex mutex;
    std::vector<Notification> shown;
};

struct MemoryOpener final : Opener {
    Result<void> open_link(const std::string& url) override
    {
        const std::scoped_lock lock(mutex);
        // A refused address isn't added to opened, which therefore lists successes only.
        if (refusal)
            return fail(*refusal);
        opened.push_back(url);
        return {};
    }
    // Goes through open_link, so a refusal stops folders as well.
    Result<void> open_folder(const std::filesystem::path& folder) override { return open_link(folder); }

    std::mutex mutex;
    /// Addresses and folders alike.
    std::vector<std::string> opened;
    /// The desktop's reason for opening nothing, when a test sets one.
    std::optional<std::string> refusal;
};

// While copied is unset, the clipboard has no text to give.
struct MemoryClipboard final : Clipboard {
    std::optional<std::string> text() override
    {
        const std::scoped_lock lock(mutex);
        return copied;
    }

    std::mutex mutex;
    std::optional<std::string> copied;
};

/// Each dialog takes the next prepared answer; when there is none, the user cancels.
struct MemoryDialogs final : Dialogs {
    std::optional<std::filesystem::path> pick_file_to_open(std::string_view owner, const std::string& title,
                                                           const FileFilter& filter) override
    {
        {
            // This lock has to end before pick_file_to_save is called, which locks the same mutex:
            // a std::mutex can't be locked twice by one thread.
            const std::scoped_lock lock(mutex);
            last_title = title;
        }
        // Opening and saving draw on the same queue of files, so answers must be prepared in the
        // order the dialogs will appear. Opening also leaves last_name empty, while saving doesn't
        // touch last_title.
        return pick_file_to_save(owner, filter, "");
    }

    std::optional<std::filesystem::path> pick_file_to_save(std::string_view, const FileFilter& filter,
                                                           const std::string& name) override
    {
        const std::scoped_lock lock(mutex);
        last_filter = filter;
        last_name = name;
        return take(files);
    }

    std::optional<std::string> ask_pin(std::string_view, const PinQuestion& question) override
    {
        const std::scoped_lock lock(mutex);
        // The question is recorded even when no PIN is prepared and the answer is a cancel.
        pin_questions.push_back(question);
        return take(pins);
    }

    std::mutex mutex;
    std::deque<std::filesystem::path> files;
    std::deque<std::string> pins;
    FileFilter last_filter;
    std::string last_title;
    std::string last_name;
    std::vector<PinQuestion> pin_questions;

private:
    // Call it with the mutex held. With two answers queued, the first call gives the first, the
    // second call the other, and a third call gives nothing.
    template <typename T>
    static std::optional<T> take(std::deque<T>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        auto answer = std::move(answers.front());
        answers.pop_front();
        return answer;
    }
};

/// Answers as the system does for whatever is not set.
struct MemorySession final : SystemSession {
    bool is_locked() override { return locked; }
    std::string zone_name() const override { return zone ? *zone : SystemSession::zone_name(); }
    // The test is whether first_day is set, not its value, so a 0 is given as it is.
    int first_weekday() const override { return first_day ? *first_day : SystemSession::first_weekday(); }

    std::atomic<bool> locked = false;
    std::optional<std::string> zone;
    std::optional<int> first_day;
};

// Starts no program: start_successor counts the request and reports success. The path given at
// construction is what executable returns.
struct MemoryProcess final : Process {
    explicit MemoryProcess(std::filesystem::path file)
        : program(std::move(file))
    {}

    std::filesystem::path executable() const override { return program; }
    Result<void> start_successor() override
    {
        ++successors;
        return {};
    }

    std::filesystem::path program;
    std::atomic<int> successors = 0;
};

} // namespace tavix::desktop
