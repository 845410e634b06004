/*
 * Formats log lines and hands them to a set of sinks that can be exchanged while threads are
 * logging. start() builds a logger from the requested outputs and puts it in Current; write() and
 * flush() fetch it from there and do nothing while there is none. The mutex in Current guards just
 * the pointer, since the sinks have locks of their own.
 */
#include "base/log.h"

#include "base/files.h"
#include "base/utf8.h"

#include <spdlog/logger.h>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/rotating_file_sink.h>
#include <spdlog/sinks/stdout_sinks.h>

#include <array>
#include <memory>
#include <mutex>

namespace tavix::log {

namespace {

// In bytes. As file_sink() keeps no older files, a line that would take the file past this size
// makes the sink empty the file and start again.
constexpr std::size_t largest_file = 10'000'000;

// The base class holds its mutex around sink_it_, so calls to the listener through one sink do not
// overlap. A listener must not log through the same logger, as it would wait for a lock that its
// own thread holds.
class ListenerSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    explicit ListenerSink(std::function<void(std::string_view)> listener)
        : m_listener(std::move(listener))
    {}

private:
    void sink_it_(const spdlog::details::log_msg& message) override
    {
        spdlog::memory_buf_t line;
        formatter_->format(message, line);
        // The view ends with the line break that the formatter adds, and it points into a local
        // buffer: a listener that keeps the line has to copy it.
        m_listener({line.data(), line.size()});
    }

    void flush_() override {}

    std::function<void(std::string_view)> m_listener;
};

/// The logger in use. Never destroyed, because threads may log while the process ends.
class Current {
public:
    static Current& the()
    {
        static auto* const current = new Current;
        return *current;
    }

    // Gives a shared owner, so a logger that start() replaces meanwhile lives on until the caller
    // is done with it.
    std::shared_ptr<spdlog::logger> get()
    {
        const std::scoped_lock lock(m_mutex);
        return m_logger;
    }

    void set(std::shared_ptr<spdlog::logger> logger)
    {
        const std::scoped_lock lock(m_mutex);
        m_logger = std::move(logger);
    }

private:
    std::mutex m_mutex;
    std::shared_ptr<spdlog::logger> m_logger;
};

Result<spdlog::sink_ptr> file_sink(const std::string& file)
{
    TRY(files::make_folder(files::Path(file).parent_path()));
    spdlog::file_event_handlers handlers;
    // Runs after each opening, so also when the sink reopens the file at its size limit.
    handlers.after_open = [](const spdlog::filename_t& name, std::FILE*) { files::make_private(name); };
    try {
        // The 0 keeps no older files; the false continues an existing file instead of rotating it
        // at the start.
        return std::make_shared<spdlog::sinks::rotating_file_sink_mt>(file, largest_file, 0, false, handlers);
    } catch (const spdlog::spdlog_ex& error) {
        return fail(error.what());
    }
}

/// Control characters, and bytes that are no part of a character (a file name in Latin-1), are written as escapes:
/// the log stays text, one line a record, which its trimming at the start reads.
void append_escaped(std::string& line, std::string_view message)
{
    for (std::size_t offset = 0; offset < message.size();) {
        const auto start = offset;
        const auto character = utf8::next(message, offset);
        // The source bytes of the character just read: a U+FFFD that really stands in the text is
        // kept, while a malformed byte, which reads as the same character, is escaped. A lone byte
        // 0xE9 becomes \xe9, and a tab \x09.
        const auto bytes = message.substr(start, offset - start);
        if (character == U'\n')
            line += "\\n";
        else if (character < 0x20 || character == 0x7F || (character == utf8::replacement && bytes != "\uFFFD"))
            for (const char byte : bytes)
                line += fmt::format("\\x{:02x}", static_cast<unsigned char>(byte));
        else
            line += bytes;
    }
}

} // namespace

Result<void> start(Outputs outputs)
{
    std::vector<spdlog::sink_ptr> sinks;
    // A failure is kept here and returned at the end, after the logger with the remaining sinks is
    // in place.
    Result<void> file_opened;
    if (!outputs.file.empty()) {
        if (auto sink = file_sink(outputs.file))
            sinks.push_back(std::move(*sink));
        else
            file_opened = std::unexpected(std::move(sink.error()));
    }
    if (outputs.console == Console::StandardOutput)
        sinks.push_back(std::make_shared<spdlog::sinks::stdout_sink_mt>());
    if (outputs.console == Console::StandardError)
        sinks.push_back(std::make_shared<spdlog::sinks::stderr_sink_mt>());
    if (outputs.listener)
        sinks.push_back(std::make_shared<ListenerSink>(std::move(outputs.listener)));

    auto logger = std::make_shared<spdlog::logger>("tavix", sinks.begin(), sinks.end());
    // This sets the formatter of each sink, so it has to follow their creation. The level is not
    // in the pattern because write() puts it into the message.
    logger->set_pattern("[%Y-%m-%d][%H:%M:%S]%v");
    // write() logs at info whatever its own level, so each line is flushed at once.
    logger->flush_on(spdlog::level::info);
    Current::the().set(std::move(logger));
    return file_opened;
}

void flush()
{
    if (const auto logger = Current::the().get())
        logger->flush();
}

void write(Level level, std::string_view target, std::string_view message)
{
    // In the order of Level, whose value is the index.
    constexpr std::array names{"INFO", "WARN", "ERROR"};
    const auto logger = Current::the().get();
    if (!logger)
        return;
    auto line = fmt::format("[{}][{}] ", names[static_cast<std::size_t>(level)], target);
    append_escaped(line, message);
    // Passed without arguments, the line is not read as a format, and braces in it stay as they
    // are.
    logger->log(spdlog::level::info, line);
}

} // namespace tavix::log
