/*
 * Turns each request line into a command call or a waiting PIN, and writes answers, events and
 * window changes to standard output as single JSON lines. Events and the answers of commands pass
 * through the desktop's loop, which keeps their order, while window changes, PIN answers and parse
 * errors are printed at once. A count of unanswered lines, together with the end of input, decides
 * when the loop exits.
 */
#include "headless/line_protocol.h"

#include "base/json.h"
#include "base/text.h"
#include "base/utf8.h"

#include <cstdio>

namespace tavix::headless {

namespace {

void print(const std::string& line)
{
    fmt::print("{}\n", line);
    // Output to a pipe is buffered in blocks, so without this a waiting script would not see the
    // line yet.
    std::fflush(stdout);
}

} // namespace

LineProtocol::LineProtocol(desktop::MemoryDesktop& desktop)
    : m_desktop(desktop)
{
    desktop.events.listen([&desktop](const desktop::Event& event) {
        desktop.loop.post([event] {
            print(fmt::format(R"({{"event":{},"to":{},"payload":{}}})", json::to_text(event.name),
                              json::to_text(event.to), event.payload));
        });
    });
    desktop.windows.on_change = [](std::string_view change, const std::string& label) {
        print(fmt::format(R"({{"desktop":"{}","window":{}}})", change, json::to_text(label)));
    };
}

void LineProtocol::on_line(const std::string& line)
{
    if (text::trim(line).empty())
        return;
    // Counted before any path can answer, as answer() takes one off an unsigned count that would
    // wrap below zero.
    ++m_unanswered;
    const auto parsed = json::parse(line);
    if (!parsed) {
        answer("null", std::unexpected(parsed.error()));
        return;
    }
    const auto& request = *parsed;
    if (!request["pin"].is_null()) {
        const std::scoped_lock lock(m_desktop.dialogs.mutex);
        m_desktop.dialogs.pins.emplace_back(request["pin"].text());
        answer(json::to_text(request["id"]), "null");
        return;
    }
    m_desktop.windows.observer->on_call({
        .window = std::string(request["window"].is_null() ? "main" : request["window"].text()),
        .command = std::string(request["command"].text()),
        .arguments = request["args"].is_null() ? "{}" : json::to_text(request["args"]),
        .answer =
            [this, id = json::to_text(request["id"])](Result<std::string> result) {
                // Two turns of the loop: what the command posted may post an event in its turn.
                m_desktop.loop.post([this, id, result = std::move(result)]() mutable {
                    m_desktop.loop.post([this, id, result = std::move(result)] { answer(id, result); });
                });
            },
    });
}

void LineProtocol::answer(const std::string& id, const Result<std::string>& result)
{
    // A long answer breaks its lines where JSON allows blanks, and an answer here takes one line.
    const auto one_line = [](std::string text) {
        std::erase(text, '\n');
        return text;
    };
    // A result is JSON already and goes in unquoted; an error is plain text and has to become a
    // JSON string.
    print(result ? fmt::format(R"({{"id":{},"ok":{}}})", id, one_line(*result))
                 : fmt::format(R"({{"id":{},"error":{}}})", id, json::to_text(utf8::repaired(result.error().text))));
    --m_unanswered;
    exit_when_done();
}

void LineProtocol::on_end_of_input()
{
    m_input_ended = true;
    exit_when_done();
}

void LineProtocol::exit_when_done()
{
    // Either can come last: with the input ended and two calls open, the first answer leaves 1 and
    // the second exits.
    if (m_input_ended && m_unanswered == 0)
        m_desktop.loop.exit(0);
}

} // namespace tavix::headless
