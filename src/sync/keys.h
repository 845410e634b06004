#pragma once

#include "base/crypto.h"
#include "base/json/value.h"
#include "store/sync_state.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace tavix::sync {

/// The stored keys of an item whose texts travel sealed.
inline constexpr std::array<std::string_view, 5> sealed_fields{"Title", "Description", "Location", "Checklist",
                                                               "Invite"};

/// The account's key and those of its shares, for the length of one request or one answer.
class Keys {
public:
    Keys(const crypto::Key& account, const std::vector<store::ShareKey>& shares);

    const crypto::Key& account() const { return m_account; }

    /// The item's stored form with its texts sealed for those who may read it. None for an item of a received
    /// share whose key is missing: under any other key its texts would be lost to everybody else.
    std::optional<json::Object> seal_item(const core::Item& item) const;

    /// What opening an item's texts found.
    struct Opened {
        std::vector<std::string_view> unopened; ///< The keys of the texts that no key here opens, left as they are.
        /// Whether every text it holds was sealed under this account's own key, which only the person's own devices
        /// have: no member of a share and no server can have written them.
        bool own_texts = true;
        /// The key that opened each text that opened, by the text's key.
        std::vector<std::pair<std::string_view, const crypto::Key*>> opened_by;
    };

    /// Opens the texts of an item's stored form with whichever key fits.
    Opened open_item(json::Object& data);

    /// The keys of an own item's texts that opened under another key than the one that seals them when it goes: an
    /// edit sealed for the label that the item was in before another device moved it into or out of a shared label.
    /// None for an item of a received share.
    std::vector<std::string> sealed_otherwise(const core::Item& item, const Opened& opened) const;

    /// Opens a label's name, which only the account's key seals. False when it stays sealed.
    bool open_name(std::string& name);

    /// Whether any text handed in for opening was not sealed at all.
    bool met_plain_text() const { return m_met_plain_text; }

private:
    struct Share {
        std::string id;
        std::optional<core::LabelId> label;
        crypto::Key key;
    };

    const crypto::Key* key_for(const core::Item& item) const;
    void note_if_plain(std::string_view text);

    crypto::Key m_account;
    std::vector<Share> m_shares;
    bool m_met_plain_text = false;
};

} // namespace tavix::sync
