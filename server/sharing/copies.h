#pragma once

#include "server/sharing/shares.h"

#include <span>

/// Everyone in a share has their own copy of each of its items, in their own account. What a person edits is
/// written into the others' copies; what their alerts and their answers to them change stays in theirs.
///
/// An item outside the share is never touched, whatever its id.
namespace tavix::server {

/// Whether alerting, snoozing or completing can change this key.
bool is_progress(std::string_view key);

/// The keys that say where an item's alert stands: one answer to it sets them all.
std::span<const std::string_view> alert_state_keys();

/// Whether the owner has an item of this id outside the share.
bool is_taken_outside(Call& call, const Share& share, std::string_view id);

/// Gives everyone but the sender a copy of an item that has entered the share.
void publish(Call& call, const Share& share, const StoredItem& item);

/// Writes the edited keys of the sender's item into everyone else's copy.
void spread_edit(Call& call, const Share& share, const StoredItem& item, const KeySet& edited, std::int64_t stamp);

/// Deletes everyone else's copy of an item that the sender took out of the share.
void retract(Call& call, const Share& share, std::string_view id, std::int64_t stamp);

/// Gives a new member copies of all the share's items, or takes them from one who leaves.
void hand_out_copies(Call& call, const Share& share, const std::string& member);
void take_back_copies(Call& call, const Share& share, const std::string& member);

} // namespace tavix::server
