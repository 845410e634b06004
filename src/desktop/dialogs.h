#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavix::desktop {

/// The one kind of file that a dialog offers.
struct FileFilter {
    std::string name;
    /// Without the dot.
    std::string extension;

    bool operator==(const FileFilter&) const = default;
};

/// The texts of a PIN dialog, in the user's language.
struct PinQuestion {
    std::string title;
    std::string message;
    /// Why the last answer was refused; empty the first time.
    std::string problem;
    /// Names the box for the PIN.
    std::string pin_label;
    /// When not empty, names a second box in which the same PIN must be typed again.
    std::string repeat_label;
    std::string accept_label;
    std::string cancel_label;
    /// The code of the texts' language ("de"), which the dialog tells assistive technology it speaks.
    std::string language;
    /// After this long the dialog cancels itself.
    std::chrono::milliseconds timeout = std::chrono::minutes(2);
};

/// Native dialogs, owned by the window with the label `owner`. Each call blocks its own thread
/// until the user answers while the windows go on, so call it from a command's task, under no lock.
/// None means cancelled.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    /// `title` says what the file is picked for: a screen reader names the dialog by it.
    virtual std::optional<std::filesystem::path> pick_file_to_open(std::string_view owner, const std::string& title,
                                                                   const FileFilter& filter) = 0;

    virtual std::optional<std::filesystem::path> pick_file_to_save(std::string_view owner, const FileFilter& filter,
                                                                   const std::string& name) = 0;

    virtual std::optional<std::string> ask_pin(std::string_view owner, const PinQuestion& question) = 0;
};

} // namespace tavix::desktop
