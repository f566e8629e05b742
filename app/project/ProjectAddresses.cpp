// The station addresses of one master system in ascending numeric order.
#include <algorithm>

#include "project/ProjectWorkflow.h"
#include "services/PbCore.h"

namespace {

// The leading decimal number of a field; 0 when it does not start with one.
int LeadingDecimal(const QString& field) {
  int value = 0;
  for (const QChar c : field) {
    if (!c.isDigit() || c.unicode() > 127) break;
    value = value * 10 + (c.unicode() - '0');
    if (value > 1000000) break;
  }
  return value;
}

}  // namespace

QStringList GetPBAdressesSorted(int32_t pbNo) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = core.PBCORE_GetPBAddresses(pbNo, QString());
  // Any failure (the fatal one included, which ends the program) gives the
  // empty list; a master system without a master answers an empty text.
  if (rc < 0 || core.TransferLength() <= 0) return {};
  const QString text = core.TransferText();
  if (text.isEmpty()) return {};
  QStringList addresses = text.split(QLatin1Char('@'));
  // Stable: equal addresses keep the engine's order.
  std::stable_sort(addresses.begin(), addresses.end(),
                   [](const QString& a, const QString& b) { return LeadingDecimal(a) < LeadingDecimal(b); });
  return addresses;
}
