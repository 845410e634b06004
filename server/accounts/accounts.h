#pragma once

#include "server/call.h"

#include <functional>

namespace tavix::server {

struct Account {
    std::string id;
    std::string email;
    std::string name;
    std::string verifier_hash;
    std::string kid;
    std::string wrapped;
    std::string rwrapped;
    std::string recovery_hash;
    std::string public_key;
    std::string private_key;

    /// The account key as a device needs it to open it with the password.
    json::Object keys() const { return {{"kid", kid}, {"wrapped", wrapped}}; }
};

/// The account key as a device sends it. Some routes take only some of these.
struct KeyBundle {
    std::string_view kid;
    std::string_view wrapped;
    std::string_view rwrapped;
    std::string_view recovery;

    explicit KeyBundle(const json::Value& keys);

    bool has_recovery() const { return !rwrapped.empty() && !recovery.empty(); }
    bool is_whole() const { return !kid.empty() && !wrapped.empty() && has_recovery(); }
};

/// Trimmed and in lower case, a local part written as one quoted string read as the name that it quotes; empty when
/// the text is no e-mail address.
std::string normal_email(std::string_view text);

/// Whether the text has the form of what the pages derive from a password.
bool is_verifier(std::string_view text);

std::optional<Account> find_account(Call& call, std::string_view email);
Account account_by_id(Call& call, std::string_view id);

/// The account of the signed-in sender.
inline Account own_account(Call& call)
{
    return account_by_id(call, call.session.account);
}

/// The sender's account, once the verifier under this key of the body has proved to be its own.
Outcome<Account> confirm_password(Call& call, std::string_view body_key = "key");
/// The same, where the password in `other_key` may stand in for it; the second is whether it did. Wrong tries are
/// counted alike.
std::pair<Outcome<Account>, bool> confirm_either_password(Call& call, std::string_view body_key,
                                                          std::string_view other_key);

/// Checks the proof of the recovery code in the body, which the address's account may lack. `is_also_right` may take
/// another proof of the account's, which is a try like any other; it is asked alike whether or not there is one.
Outcome<void> check_recovery_code(Call& call, std::string_view email, const std::optional<Account>& account,
                                  const std::function<bool(const std::optional<Account>&)>& is_also_right = {});

/// Refuses a key that is not the account's present one.
Outcome<void> check_key_id(const Account& account, std::string_view kid);

void set_verifier(Call& call, const Account& account, std::string_view verifier);

/// Stores the wrapped forms that the bundle has, and leaves the others.
void store_wraps(Call& call, const Account& account, const KeyBundle& keys);

} // namespace tavix::server
