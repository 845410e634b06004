/*
 * Sends an HTTP request through a libcurl handle of its own and turns the outcome into a Response
 * or a Failure. Client::send sets the options and blocks in curl_easy_perform, which calls
 * take_header, take_body and check_progress on the same thread; these fill a Transfer and a
 * Progress on send's stack. Afterwards moved_to or failure_of interprets what was gathered. Two
 * settings outlast a call: a stop token for each thread, and a certificates file for the whole
 * process behind a mutex. A date parser for HTTP headers stands apart from this.
 */
#include "base/http.h"

#include "base/build_settings.h"
#include "base/text.h"
#include "base/url.h"

#include <curl/curl.h>
#include <fmt/core.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <span>

namespace tavix::http {

namespace {

constexpr long most_redirects = 10;
constexpr auto protocols = "http,https";

// Only sends on the thread that called give_up_on heed its token. A thread that never did has an
// empty token, which never asks to stop.
thread_local std::stop_token stop_of_this_thread;
std::mutex trusted_mutex;
std::optional<std::string> trusted_certificates;

using Handle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

struct Transfer {
    Response response;
    std::size_t largest_answer;
    /// The status of each answer in turn, a proxy's own among them.
    std::vector<int> statuses;
};

std::size_t take_body(char* data, std::size_t, std::size_t size, void* transfer_pointer)
{
    auto& transfer = *static_cast<Transfer*>(transfer_pointer);
    // Subtracting can't wrap, as the body never grows past the limit, whereas adding the sizes
    // could. With a limit of 10 and 8 bytes held, a chunk of 3 is more than the 2 left. The error
    // ends the transfer, and failure_of reports it as TooLarge.
    if (size > transfer.largest_answer - transfer.response.body.size())
        return CURL_WRITEFUNC_ERROR;
    transfer.response.body.append(data, size);
    return size;
}

// Curl hands over one whole line at a time, status lines and the closing blank line included. The
// blank line has no colon, so it is dropped.
std::size_t take_header(char* data, std::size_t, std::size_t size, void* transfer_pointer)
{
    auto& transfer = *static_cast<Transfer*>(transfer_pointer);
    auto& headers = transfer.response.headers;
    const std::string_view line(data, size);
    if (line.starts_with("HTTP/")) {
        headers.clear(); // the answer before this one was a redirect
        const auto words = text::split(line, ' ');
        // "HTTP/1.1 301 Moved" adds 301. A status that can't be read adds 0, which moved_to
        // doesn't take for a redirect.
        transfer.statuses.push_back(words.size() > 1 ? text::to_number<int>(words[1]).value_or(0) : 0);
    } else if (const auto halves = text::split_once(line, ':'))
        headers.push_back({text::ascii_lower(halves->first), std::string(text::trim(halves->second))});
    // Any other number than the size given would make curl abort the transfer.
    return size;
}

/// How far a request has come, to tell a slow one from one that stalled.
struct Progress {
    // Unset when the timeout covers the whole request; check_progress then looks only for a stop.
    std::optional<std::chrono::milliseconds> longest_silence;
    curl_off_t moved = 0;
    std::chrono::steady_clock::time_point moved_at = std::chrono::steady_clock::now();
    // Tells a stall from a requested stop, since curl reports both as an abort by the callback.
    bool stalled = false;
};

// Curl calls this regularly even while nothing moves, which is what lets a stall be noticed.
// Returning 1 aborts the transfer.
int check_progress(void* progress_pointer, curl_off_t, curl_off_t received, curl_off_t, curl_off_t sent)
{
    if (stop_of_this_thread.stop_requested())
        return 1;
    auto& progress = *static_cast<Progress*>(progress_pointer);
    const auto now = std::chrono::steady_clock::now();
    // Any difference counts as movement, so totals that start again also reset the clock. With a
    // longest silence of 10 seconds, a total unchanged since second 3 is given up at the first
    // call after second 13.
    if (received + sent != progress.moved) {
        progress.moved = received + sent;
        progress.moved_at = now;
    } else if (progress.longest_silence && now - progress.moved_at > *progress.longest_silence) {
        progress.stalled = true;
        return 1;
    }
    return 0;
}

// A line break in a value would start another header, and a null byte would cut the text short in
// c_str(). The length of 3 is given because the literal holds such a null byte itself.
bool breaks_the_line(const Header& header)
{
    return header.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
}

HeaderList header_list(const std::vector<Header>& headers)
{
    auto* list = curl_slist_append(nullptr, "Expect:"); // spares a round trip before a large body
    // The name is compared with its case, so callers must spell it exactly this way to have their
    // own type found.
    if (std::ranges::find(headers, "Content-Type", &Header::name) == headers.end())
        list = curl_slist_append(list, "Content-Type:"); // or curl would call every body a form
    // To curl, "Name:" takes a header away, and "Name;" sends it without a value.
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (value.empty() ? name + ";" : fmt::format("{}: {}", name, value)).c_str());
    // Curl keeps only the pointer to the list, so the owner returned here must live until the
    // transfer is over.
    return {list, curl_slist_free_all};
}

void use_proxy(CURL* curl, const std::optional<Proxy>& proxy, const Url& url)
{
    if (!proxy) {
        // Without a configured proxy, curl's choice from the environment stands, except for these
        // names of the machine itself.
        if (url.host == "localhost" || url.host == "127.0.0.1" || url.host == "[::1]")
            curl_easy_setopt(curl, CURLOPT_PROXY, "");
        return;
    }
    curl_easy_setopt(curl, CURLOPT_PROXY, proxy->url.c_str());
    // Setting this at all keeps the environment's no_proxy from having a say beside the configured
    // proxy.
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "");
    if (proxy->user) {
        curl_easy_setopt(curl, CURLOPT_PROXYUSERNAME, proxy->user->c_str());
        curl_easy_setopt(curl, CURLOPT_PROXYPASSWORD, proxy->password.c_str());
    }
}

// Sorts curl's codes into the kinds that callers tell apart. Send also passes codes it chose
// itself, for a malformed URL, a bad header or a failed start; these end as Other, as does a
// requested stop.
Failure failure_of(CURLcode code)
{
    using enum Failure::Kind;
    const std::string text = curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return {TimedOut, text};
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT: return {NoConnection, text};
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING: return {BrokeOff, text};
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR: return {Certificate, text};
    case CURLE_SSL_CONNECT_ERROR: return {Tls, text};
    // Curl's own words would speak of failing to write, while take_body refuses data because of
    // its size.
    case CURLE_WRITE_ERROR: return {TooLarge, "the answer is too large"};
    case CURLE_TOO_MANY_REDIRECTS: return {EndlessRedirects, text};
    case CURLE_UNSUPPORTED_PROTOCOL: return {NotWeb, text};
    default: return {Other, text};
    }
}

/// Where a redirect that is for good led, given the status of each answer in turn (a proxy's own among them).
std::optional<std::string> moved_to(CURL* curl, std::span<const int> statuses)
{
    long redirects = 0;
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_COUNT, &redirects);
    // The last status is the final answer and is left out of the check. 301, 308, 200 gives the
    // address, but 301, 302, 200 gives nothing, because one temporary hop makes the end of the
    // chain temporary too. A proxy's 200 in between does no harm.
    const auto is_redirect = [](int status) { return status >= 300 && status < 400; };
    const auto is_for_good = [](int status) { return status == 301 || status == 308; };
    const char* address = nullptr;
    if (redirects == 0 || statuses.empty() ||
        !std::ranges::all_of(statuses.first(statuses.size() - 1),
                             [&](int status) { return !is_redirect(status) || is_for_good(status); }) ||
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &address) != CURLE_OK || address == nullptr)
        return std::nullopt;
    // The address belongs to the curl handle; returning it copies it into a string that outlives
    // the handle.
    return address;
}

} // namespace

std::optional<std::string> Response::header(std::string_view lower_case_name) const
{
    // Names were put in lower case by take_header, so a capital in the name asked for finds
    // nothing. Of several headers with one name, the first is given.
    const auto found = std::ranges::find(headers, lower_case_name, &Header::name);
    return found == headers.end() ? std::nullopt : std::optional(found->value);
}

std::expected<Response, Failure> Client::send(const Request& request) const
{
    // Runs once, in whichever send comes first. Its result is kept, so if it fails, every send
    // ends with CURLE_FAILED_INIT.
    static const auto started = curl_global_init(CURL_GLOBAL_DEFAULT);
    // The device list of the account tells this program by its agent, and its system by the word in brackets.
    static const auto user_agent = fmt::format("Tavix/{} (Linux)", build_settings::version);

    const auto url = Url::parse(request.url);
    if (!url || std::ranges::any_of(request.headers, breaks_the_line))
        return std::unexpected(failure_of(url ? CURLE_BAD_FUNCTION_ARGUMENT : CURLE_URL_MALFORMAT));
    const Handle handle(started == CURLE_OK ? curl_easy_init() : nullptr, curl_easy_cleanup);
    if (!handle)
        return std::unexpected(failure_of(CURLE_FAILED_INIT));

    auto* const curl = handle.get();
    const auto headers = header_list(request.headers);
    Transfer transfer{.largest_answer = request.largest_answer};

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocols);
    // Redirect targets are held to the same protocols as the first URL; one that leads elsewhere
    // fails as NotWeb.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, protocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.redirects == Redirects::Follow ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, most_redirects);
    // Each hop of a redirect opens its own connection: some proxies hang up after every answer without saying so,
    // and a chain of hops over one such connection would fail once the library's few retries are spent.
    curl_easy_setopt(curl, CURLOPT_FORBID_REUSE, 1L);
    Progress progress;
    // The timeout either caps the whole exchange or limits only the connecting and each silence.
    // In the second case a long download may go on as long as bytes keep moving.
    if (limit == Limit::Whole)
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
    else {
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout.count()));
        progress.longest_silence = timeout;
    }
    // Keeps curl from using signals for its timeouts, which don't go well with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, user_agent.c_str());
    // Curl unpacks compressed bodies before take_body sees them, so largest_answer counts unpacked
    // bytes.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, take_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, take_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progress);
    // Progress is off by default; without this line check_progress would never run, and neither a
    // stop nor a stall would be noticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    if (request.body) {
        // The size is given because a body may contain null bytes, at which curl would otherwise
        // stop. The body isn't copied, so the request must stay unchanged until the transfer ends.
        // Even an empty body makes this a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
    }
    use_proxy(curl, proxy, *url);
    {
        // Curl copies the path, so the lock is needed only while setting it, not during the
        // transfer.
        const std::scoped_lock lock(trusted_mutex);
        if (trusted_certificates) {
            curl_easy_setopt(curl, CURLOPT_CAINFO, trusted_certificates->c_str());
            // Without this, the system's folder of certificates could still count beside the
            // chosen file.
            curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
        }
    }

    const auto code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    transfer.response.status = static_cast<int>(status);
    if (code == CURLE_OK) {
        transfer.response.moved_to = moved_to(curl, transfer.statuses);
        // An answer such as 404 arrives here as a Response too; a Failure means that the transfer
        // itself didn't complete.
        return std::move(transfer.response);
    }

    // A stall reaches curl as an abort by the callback, so it is renamed to the timeout it really
    // was.
    auto failure = failure_of(progress.stalled ? CURLE_OPERATION_TIMEDOUT : code);
    failure.in_body = transfer.response.is_success();
    failure.status = transfer.response.status;
    long proxy_status = 0;
    curl_easy_getinfo(curl, CURLINFO_HTTP_CONNECTCODE, &proxy_status);
    // A status in the 200s means that the proxy opened the tunnel, so it doesn't explain the
    // failure and is left out. A 407, for example, is kept.
    if (proxy_status < 200 || proxy_status >= 300)
        failure.proxy_status = static_cast<int>(proxy_status);
    if (failure.kind == Failure::Kind::Certificate) {
        long verified = X509_V_OK;
        curl_easy_getinfo(curl, CURLINFO_SSL_VERIFYRESULT, &verified);
        failure.out_of_date = verified == X509_V_ERR_CERT_HAS_EXPIRED || verified == X509_V_ERR_CERT_NOT_YET_VALID;
    }
    // Through a proxy, only a request that is on its way has reached the server, not a connection to the proxy.
    curl_off_t sending_began = 0;
    curl_easy_getinfo(curl, CURLINFO_PRETRANSFER_TIME_T, &sending_began);
    // Any status shows that an answer came, even where curl gives no time for the start of
    // sending.
    failure.reached = sending_began > 0 || status != 0;
    return std::unexpected(std::move(failure));
}

std::optional<Instant> parse_http_date(std::string_view text)
{
    static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // "Sun, 06 Nov 1994 08:49:37 GMT": every field at its place.
    if (text.size() != 29 || text.substr(3, 2) != ", " || text.substr(25) != " GMT")
        return std::nullopt;
    // Takes digits only, so a sign or a space gives nothing. With at most four digits the value
    // can't overflow: "1994" goes 1, 19, 199, 1994.
    const auto number = [&](std::size_t at, std::size_t length) -> std::optional<int> {
        int value = 0;
        for (const char digit : text.substr(at, length)) {
            if (digit < '0' || digit > '9')
                return std::nullopt;
            value = value * 10 + (digit - '0');
        }
        return value;
    };
    const auto month = std::ranges::find(months, text.substr(8, 3));
    const auto day = number(5, 2);
    const auto year = number(12, 4);
    const auto hour = number(17, 2);
    const auto minute = number(20, 2);
    const auto second = number(23, 2);
    // Second 60 is allowed for leap seconds; the sum below carries it into the next minute.
    if (month == months.end() || !day || !year || !hour || !minute || !second || text[7] != ' ' || text[11] != ' ' ||
        text[16] != ' ' || text[19] != ':' || text[22] != ':' || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    // "Nov" is found at index 10 and becomes month 11.
    const std::chrono::year_month_day date{std::chrono::year(*year),
                                           std::chrono::month(static_cast<unsigned>(month - months.begin() + 1)),
                                           std::chrono::day(static_cast<unsigned>(*day))};
    // Refuses days that the month doesn't have, such as 00 or 31 Feb.
    if (!date.ok())
        return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(*hour) + std::chrono::minutes(*minute) +
           std::chrono::seconds(*second);
}

void give_up_on(std::stop_token stop)
{
    // The token stays in force for later sends on this thread until another replaces it.
    stop_of_this_thread = std::move(stop);
}

void trust_in_place_of_the_systems(std::optional<std::string> certificates_file)
{
    const std::scoped_lock lock(trusted_mutex);
    // Takes effect for sends that have yet to set their certificates; those already under way keep
    // theirs. Passing nothing goes back to curl's defaults.
    trusted_certificates = std::move(certificates_file);
}

} // namespace tavix::http
