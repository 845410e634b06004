/*
 * Tells who sends a request and limits their tries at secrets. A device key is an id, a dot and a
 * seal made with the server's key, so it can be checked without looking anything up. guesser
 * prefers the session to the device key, and guess passes that name to Guesses before and after a
 * secret is tested.
 */
#include "server/call.h"

#include "base/base64.h"
#include "base/text.h"

namespace tavix::server {

namespace {

constexpr std::size_t longest_name = 60;

} // namespace

std::string Call::name(std::string_view key) const
{
    return std::string(text::shortened(text::trim(text(key)), longest_name));
}

namespace {

// The length of what random_id makes: 16 bytes are 128 bits, which take 22 characters of six bits
// each.
constexpr std::size_t device_key_id_length = 22;

/// What proves that this server made the key whose id it is.
std::string device_key_seal(const Call& call, std::string_view id)
{
    return base64::encode_url(crypto::hmac_sha256(call.server_key.bytes(), fmt::format("device key {}", id)));
}

} // namespace

std::string Call::device_key_hash() const
{
    const auto& key = device.key;
    const auto id = std::string_view(key).substr(0, device_key_id_length);
    // The length is tested before the dot at index 22 is read; the seal starts at 23. The hash
    // returned below covers the whole key, seal included.
    if (key.size() <= device_key_id_length || key[device_key_id_length] != '.' || !is_id(id) ||
        !crypto::equal_secrets(key.substr(device_key_id_length + 1), device_key_seal(*this, id)))
        return {};
    return hash_of(key);
}

std::string Call::own_device_key()
{
    if (auto hash = device_key_hash(); !hash.empty())
        return hash;
    // Made once per request, so later calls return the hash of the same key that the answer
    // carries.
    if (given_key.empty()) {
        const auto id = random_id();
        given_key = fmt::format("{}.{}", id, device_key_seal(*this, id));
    }
    return hash_of(given_key);
}

std::string Call::guesser() const
{
    if (!session.id.empty())
        return "session " + session.id;
    if (auto hash = device_key_hash(); !hash.empty())
        return "device " + hash;
    return {};
}

std::string Call::asker()
{
    return session.id.empty() ? "device " + own_device_key() : guesser();
}

Outcome<void> Call::guess(const Guesses::Secret& secret, bool is_known, const std::function<bool()>& is_right,
                          std::string_view if_wrong)
{
    constexpr auto too_many = "Too many wrong tries: try again in a few minutes.";
    auto id = guesser();
    // A sender without session or device key has an empty id and never counts as known.
    const Guesses::Guesser who{id, is_known && !id.empty()};
    const auto verdict = guesses.admit(secret, who, now, turn);
    if (const auto* const wait = std::get_if<Guesses::Wait>(&verdict)) {
        // Lets the request be tried again at that time; a Refuse verdict sets no such time.
        wait_until = wait->until;
        return refuse(too_many, Status::TooOften);
    }
    if (std::holds_alternative<Guesses::Refuse>(verdict))
        return refuse(too_many, Status::TooOften);
    // Runs only once admitted, so a sender who is held back does not learn whether the secret was
    // right. Only a wrong try is counted.
    if (is_right())
        return {};
    guesses.add_wrong(secret, who, now);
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
