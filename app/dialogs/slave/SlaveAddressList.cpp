/*
 * Converts station addresses to list texts and back, and finds the free ones by flagging the
 * occupied addresses in a table and collecting the rest in rising order.
 */
#include "dialogs/slave/SlaveAddressList.h"

#include <QStringList>

#include <array>

#include "services/Conversions.h"

namespace {
constexpr int kAddressCount = 126;
}

QString AddressItemText(int32_t address) {
  return QStringLiteral("\t     ") + QStringLiteral("%1").arg(address, 3, 10, QLatin1Char(' '));
}

int32_t AddressOfItem(const QString& item) {
  return static_cast<int32_t>(LeadingNumber(item));
}

QList<int32_t> FreeSlaveAddresses(const QString& addressList, bool hotStandbyActive) {
  std::array<bool, kAddressCount> used{};
  if (!addressList.isEmpty()) {
    const QStringList fields = addressList.split(QLatin1Char('@'));
    for (int i = 0; i < fields.size(); ++i) {
      const auto address = static_cast<int32_t>(LeadingNumber(fields[i]));
      // A field outside 0 to 125 is skipped, as it would index past the table.
      if (address >= 0 && address < kAddressCount) used[static_cast<size_t>(address)] = true;
      // With hot standby, a first field of 5 takes 5 and 4; a 0 takes nothing below it.
      if (i == 0 && hotStandbyActive && address - 1 >= 0 && address - 1 < kAddressCount)
        used[static_cast<size_t>(address - 1)] = true;
    }
  }
  QList<int32_t> free;
  for (int32_t a = 0; a < kAddressCount; ++a) {
    if (!used[static_cast<size_t>(a)]) free.append(a);
  }
  return free;
}
