#include "server/accounts/accounts.h"

#include "base/base64.h"
#include "base/text.h"
#include "server/accounts/codes.h"
#include "server/accounts/sessions.h"

#include <algorithm>

namespace tavix::server {

namespace {

constexpr std::size_t longest_email = 254;
constexpr std::size_t verifier_bytes = 32;

/// What a local part written as one quoted string ("john..doe") stands for, its escapes taken away; any other is
/// the mailbox's name as it stands. The mails go to this name, quoted again where it needs to be, so that a mailbox
/// typed with quotes and without them is one account, with its own codes and its own five an hour.
std::string unquoted(std::string_view local)
{
    if (local.size() < 2 || !local.starts_with('"') || !local.ends_with('"'))
        return std::string(local);
    std::string name;
    for (std::size_t at = 1; at + 1 < local.size(); ++at) {
        if (local[at] == '\\' && at + 2 < local.size())
            ++at;
        else if (local[at] == '"' || local[at] == '\\')
            return std::string(local); // a quote or an escape ends before the local part does
        name += local[at];
    }
    return name;
}

} // namespace

KeyBundle::KeyBundle(const json::Value& keys)
    : kid(keys["kid"].text())
    , wrapped(keys["wrapped"].text())
    , rwrapped(keys["rwrapped"].text())
    , recovery(keys["recovery"].text())
{}

std::string normal_email(std::string_view text)
{
    const auto typed = text::lower(text::trim(text));
    const auto parts = text::split(typed, '@');
    const auto is_blank_or_control = [](char byte) { return static_cast<unsigned char>(byte) <= ' '; };
    if (parts.size() != 2 || std::ranges::any_of(typed, is_blank_or_control))
        return {};
    const auto local = unquoted(parts[0]);
    if (typed.size() > longest_email || local.empty() || parts[1].empty())
        return {};
    return fmt::format("{}@{}", local, parts[1]);
}

bool is_verifier(std::string_view text)
{
    return base64::decode(text).value_or("").size() == verifier_bytes;
}

std::optional<Account> find_account(Call& call, std::string_view email)
{
    return call.db.one<Account>("SELECT * FROM accounts WHERE email = ?", email);
}

Account account_by_id(Call& call, std::string_view id)
{
    return call.db.one<Account>("SELECT * FROM accounts WHERE id = ?", id).value();
}

Outcome<Account> confirm_password(Call& call, std::string_view body_key)
{
    return confirm_either_password(call, body_key, {}).first;
}

std::pair<Outcome<Account>, bool> confirm_either_password(Call& call, std::string_view body_key,
                                                          std::string_view other_key)
{
    const auto verifier = call.text(body_key);
    if (verifier.empty())
        return {refuse("Give your password."), false};
    auto account = own_account(call);
    const auto is = [&](std::string_view given) {
        return !given.empty() && crypto::equal_secrets(hash_of(given), account.verifier_hash);
    };
    const bool is_other = !is(verifier) && !other_key.empty() && is(call.text(other_key));
    if (const auto guessed = call.guess(
            {"confirm " + account.id}, true, [&] { return is(verifier) || is_other; }, "That isn't your password.");
        !guessed)
        return {std::unexpected(guessed.error()), false};
    return {std::move(account), is_other};
}

Outcome<void> check_recovery_code(Call& call, std::string_view email, const std::optional<Account>& account,
                                  const std::function<bool(const std::optional<Account>&)>& is_also_right)
{
    const auto proof = hash_of(call.text("proof"));
    const auto is_right = [&] {
        // Asked first, so that an address without an account takes the same steps.
        const bool is_also = is_also_right && is_also_right(account);
        return account && (crypto::equal_secrets(proof, account->recovery_hash) || is_also);
    };
    return call.guess({recovery_guesses(email)}, is_known_device(call, account), is_right,
                      "That recovery code isn't right for this email.");
}

Outcome<void> check_key_id(const Account& account, std::string_view kid)
{
    if (kid != account.kid)
        return refuse("The account's key changed on another device: unlock sync again.", Status::Conflict);
    return {};
}

void set_verifier(Call& call, const Account& account, std::string_view verifier)
{
    call.db.run("UPDATE accounts SET verifier_hash = ? WHERE id = ?", hash_of(verifier), account.id);
}

void store_wraps(Call& call, const Account& account, const KeyBundle& keys)
{
    if (!keys.wrapped.empty())
        call.db.run("UPDATE accounts SET wrapped = ? WHERE id = ?", keys.wrapped, account.id);
    if (keys.has_recovery()) {
        call.db.run("UPDATE accounts SET rwrapped = ?, recovery_hash = ? WHERE id = ?", keys.rwrapped,
                    hash_of(keys.recovery), account.id);
    }
}

} // namespace tavix::server
