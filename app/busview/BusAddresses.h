// Station addresses on a bus: the address a new station takes, and the
// refusal of an address the user chose that a station of another master
// system holds.
//
// Under the MultiMasterDP profile the master systems of a project share one
// bus, on which each address belongs to one station: an address is free only
// where no master system of the bus holds it. The engine answers for the
// other master systems; the view's own master system is read from its
// address list.
#pragma once

#include <QList>

#include <cstdint>
#include <functional>
#include <optional>

struct BusViewParts;

// Every address 0 to 125 of the bus is held.
inline constexpr int32_t kNoFreeAddress = -1;

// The station addresses of master system pbNo as the engine lists them: the
// master's first, then each slave's. Nullopt when the engine cannot list
// them: a fatal failure has gone its way, `tell` has told the user otherwise.
std::optional<QList<int32_t>> MasterSystemAddresses(int32_t pbNo, const std::function<void()>& tell);

// The address a new station of the view's master system takes: `start` when
// no station of the bus holds it, else the next free one above, else the
// nearest below. `listed` is the view's own address list (above); the address
// below a hot-standby master is its partner's. kNoFreeAddress when every
// address is held; nullopt when the engine failed fatally.
std::optional<int32_t> FreeBusAddress(BusViewParts& view, const QList<int32_t>& listed, int32_t start);

// Whether `address`, chosen by the user for a station of master system pbNo
// (a row of the station list, a scanned station's address), is free of the
// other master systems of the bus. When one of them holds it the user is
// told which station of which master system (as their bus views show them),
// and that nothing changed.
bool AddressFreeOfOtherMasterSystems(int32_t pbNo, int32_t address);

// The refusal of `address`, which the engine says a station of another
// master system of the bus holds, for a station of master system pbNo: it
// names that station and its master system as their bus views show them
// (the engine is not asked, so its cursors stay where they are).
QString AddressHeldElsewhereText(int32_t pbNo, int32_t address);
