#pragma once

#include "commands/editing/change.h"
#include "commands/editing/scope.h"

#include <mutex>
#include <optional>
#include <string>

namespace tavix::commands {

/// What the form is to show.
struct FormRequest {
    /// The item to edit or copy; none for a new item.
    std::optional<ItemNumber> number;
    bool copy = false;
    /// Where in the calendar a new item starts.
    std::optional<std::string> day;
    /// Below 0 or above 23 counts as 23.
    std::optional<std::int32_t> hour;
    /// The occurrence that the user chose, and how much of the series goes with it.
    std::optional<std::string> at;
    Scope scope = Scope::All;
    /// The kind of a new item; none leaves it to the settings.
    std::optional<bool> event;
    /// A text that a new item starts from.
    std::optional<std::string> text;
};

/// A save that reached the list but not the disk.
struct FailedSave {
    /// The item that the form was editing.
    std::optional<ItemNumber> edited;
    /// The entry that holds the draft since.
    ItemNumber written;
    Change change;
};

/// How far the edited item had got when the form opened it.
struct OpenedProgress {
    ItemNumber number;
    DateTime due;
    /// Its occurrences done so far (`core::times_done`).
    std::int64_t done = 0;
    bool finished = false;
};

/// The form's state from one `open_form` to the next. Its lock is taken before that of the item list.
struct FormSession {
    std::mutex mutex;
    FormRequest request;
    std::optional<OpenedProgress> opened;
    std::optional<FailedSave> failed_save;
};

} // namespace tavix::commands
