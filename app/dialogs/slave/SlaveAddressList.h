// The station addresses a slave may take in its properties dialog: every
// address 0 to 125 no other station of the master system occupies, plus the
// slave's own. The texts are the list's items, so that their text order is
// their numeric order.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

// A tab, five blanks and the address right-aligned in three characters.
QString AddressItemText(int32_t address);
// The address an item stands for (the number after the tab and blanks).
int32_t AddressOfItem(const QString& item);

// The free addresses from the engine's address list answer (the master's
// address first, then the slaves'); an empty answer frees every address. A
// hot-standby master also occupies the address below its own.
QList<int32_t> FreeSlaveAddresses(const QString& addressList, bool hotStandbyActive);
