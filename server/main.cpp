/*
 * Runs the server from the command line, or prints a reset code for one account and ends. The
 * arguments become Options, from which run starts the log, builds the Service and either asks it
 * for the code or serves. Failures travel back as a Result, which main prints to standard error
 * and turns into the exit status.
 */
#include "base/build_settings.h"
#include "base/log.h"
#include "base/text.h"
#include "base/url.h"
#include "server/http_server.h"
#include "server/service.h"

#include <cstdio>
#include <cstdlib>
#include <span>

namespace tavix::server {

namespace {

constexpr auto usage = R"(usage: tavix-server [--port N] [--data DIR] [--mail-dir DIR] [--public-url URL]
       tavix-server [--data DIR] reset-code EMAIL)";

struct Options {
    Config config;
    std::uint16_t port = 0;
    std::optional<std::string> reset_email;
};

// Takes the first absolute base. An unset variable gives an empty path, and an unset HOME the
// relative ".local/share", so both are passed over. With none left the path is empty, and
// read_options then insists on --data.
files::Path default_data_folder()
{
    const auto variable = [](const char* name) -> files::Path {
        const auto* value = std::getenv(name);
        return value ? value : "";
    };
    for (const auto& base : {variable("APPDATA"), variable("XDG_DATA_HOME"), variable("HOME") / ".local/share"}) {
        if (base.is_absolute())
            return base / "com.pelko.tavix" / "server";
    }
    return {};
}

/// The port at which the program of this build looks for its server.
std::uint16_t default_port()
{
    const auto url = Url::parse(build_settings::default_server);
    return text::to_number<std::uint16_t>(url ? url->port : "").value_or(0);
}

Result<Options> read_options(std::span<char*> arguments)
{
    Options options{.config = {.data = default_data_folder()}, .port = default_port()};
    // Arguments go in pairs, and a later pair overrides an earlier one. "--port 8080 --data" uses
    // up the first pair and leaves "--data" alone, which ends in the usage text, as does a pair
    // that breaks out of the loop.
    for (; arguments.size() >= 2; arguments = arguments.subspan(2)) {
        const std::string_view name = arguments[0];
        const std::string_view value = arguments[1];
        if (const auto port = text::to_number<std::uint16_t>(value); name == "--port" && port)
            options.port = *port;
        else if (name == "--data")
            options.config.data = value;
        else if (name == "--mail-dir")
            options.config.mail = value;
        else if (const auto url = Url::parse(value); name == "--public-url" && url && url->is_http())
            options.config.public_url = url->origin();
        else if (name == "reset-code")
            options.reset_email = value;
        else
            break;
    }
    if (!arguments.empty() || options.config.data.empty())
        return fail(usage);
    return options;
}

// The try spans the whole body, so a StorageFailure thrown while the Service is built or used ends
// as an ordinary failure too.
Result<void> run(std::span<char*> arguments)
try {
    const auto options = TRY(read_options(arguments));
    TRY(log::start({.console = log::Console::StandardError}));
    const SystemClock clock;
    Service service(options.config, clock);

    if (options.reset_email) {
        const auto code = service.reset_code(*options.reset_email);
        if (!code)
            return fail(code.error().text);
        fmt::print("{}\n", *code);
        return {};
    }
    return serve(service, options.port, [&](std::uint16_t port) {
        const auto address = fmt::format("http://localhost:{}", port);
        // Set here because the port is known for certain only once serve reports it.
        if (options.config.public_url.empty())
            service.set_public_url(address);
        fmt::print("listening on {}\n", address);
        // Standard output is buffered in full when it goes to a pipe, so a program waiting for
        // this line would not see it yet.
        std::fflush(stdout);
    });
} catch (const StorageFailure& failure) {
    return fail(failure.what());
}

} // namespace

} // namespace tavix::server

int main(int argc, char** argv)
{
    const auto outcome = tavix::server::run({argv + 1, argv + argc});
    if (!outcome)
        fmt::print(stderr, "{}\n", outcome.error().text);
    return outcome ? EXIT_SUCCESS : EXIT_FAILURE;
}
