#include "server/call.h"

#include "base/base64.h"
#include "base/text.h"
#include "base/utf8.h"

namespace tavix::server {

namespace {

constexpr std::size_t longest_name = 60;

} // namespace

std::string Call::name(std::string_view key) const
{
    return std::string(utf8::prefix(text::trim(text(key)), longest_name));
}

Outcome<void> Call::guess(const std::string& subject, const std::function<bool()>& is_right, std::string_view if_wrong)
{
    constexpr auto too_many = "Too many wrong tries: try again in a few minutes.";
    const auto verdict = guesses.admit(subject, client, now, turn);
    if (const auto* const wait = std::get_if<Guesses::Wait>(&verdict)) {
        wait_until = wait->until;
        return refuse(too_many, Status::TooOften);
    }
    if (std::holds_alternative<Guesses::Refuse>(verdict))
        return refuse(too_many, Status::TooOften);
    if (is_right()) {
        guesses.add_right(subject, client, now);
        return {};
    }
    guesses.add_wrong(subject, client, now);
    return refuse(if_wrong, Status::Forbidden);
}

std::string random_id()
{
    return base64::encode_url(crypto::random_bytes(16));
}

bool is_id(std::string_view text, std::size_t length)
{
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    return text.size() == length && text.find_first_not_of(alphabet) == std::string_view::npos;
}

} // namespace tavix::server
