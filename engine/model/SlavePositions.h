// What names a slave by its position in its master's slave array, kept on that
// slave when slaves leave the array or move: the current slave, the slave
// walk, the tag cursor, the user-parameter edit and the group snapshot.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pb {

struct ModelEngine;

// A slave's place: master slot (0 to 15) and position in its slave array.
struct SlavePlace {
  int32_t master = 0;
  int32_t position = 0;
};

// The slave at `from` has left its array (removed: `to` none) or now stands at
// `to` (the array positions as they are after the move). What named it names it
// at `to`, or nothing (the current slave: none; the tag cursor and the
// user-parameter edit: closed); what named a later slave of its array names
// that slave at its new position. The slave walk goes on with the slave after
// the one that left: it delivers no slave twice and skips none.
void FollowSlaveMove(ModelEngine& engine, SlavePlace from, std::optional<SlavePlace> to);

// Every slave of master slot `master` has gone (the slot emptied, or replaced by
// a load): nothing names one any more, and a walk over them has ended.
void ForgetSlavePositions(ModelEngine& engine, int32_t master);

// The station addresses of every master slot's slaves, in array order.
using SlaveAddressLists = std::array<std::vector<uint32_t>, 16>;
SlaveAddressLists SlaveAddresses(const ModelEngine& engine);

// The slave arrays were replaced whole (the master dialog's undo): what named a
// slave names the slave at the same station address of the same master slot,
// or nothing where that station is gone, as FollowSlaveMove closes it. The
// slave walk goes on after the station it delivered last, or ends with it.
void FollowSlaveAddresses(ModelEngine& engine, const SlaveAddressLists& before);

}  // namespace pb
