// What names a slave by its position in its master's slave array, kept on that
// slave when slaves leave the array or move: the current slave, the slave
// walk, the tag cursor, the user-parameter edit and the group snapshot.
#pragma once

#include <cstdint>
#include <optional>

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

}  // namespace pb
