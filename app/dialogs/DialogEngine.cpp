/*
 * Wraps the engine's property calls for the dialogs, turning status codes and the shared transfer
 * text into optional strings. The slave and GSD calls name no station, so a slave is selected
 * first.
 */
#include "dialogs/DialogEngine.h"

#include <QStringList>

#include "pbcore.h"
#include "services/PbCore.h"

QString TransferRoom() {
  // One shared text: a load asks for the room many times per station.
  static const QString room(PbCore::kCapacity, QLatin1Char(' '));
  // The copies share one buffer of blanks as long as nobody writes to them.
  return room;
}

std::optional<QString> AnswerOf(int32_t result) {
  PbCore& core = PbCore::Instance();
  // The engine call has already run as the argument, so the length belongs to its answer.
  if (result < 0 || core.TransferLength() < 0) return std::nullopt;
  return core.TransferText();
}

bool DialogSlave::Select() const {
  // An unknown slave counts as selected without an engine call.
  if (!Known()) return true;
  return PbCore::Instance().PBCORE_SetActiveSlave(pbNo_, address_) >= 0;
}

bool SelectSlave(const DialogSlave* slave) {
  return slave == nullptr || slave->Select();
}

std::optional<QString> ReadSlaveProperty(int32_t id) {
  return AnswerOf(PbCore::Instance().PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_GET, TransferRoom()));
}

int32_t WriteSlaveProperty(int32_t id, const QString& value) {
  return PbCore::Instance().PBCORE_GetSetSlaveProperty(id, PBCORE_PROPERTY_SET, value);
}

std::optional<QString> ReadGsdProperty(int32_t id) {
  return AnswerOf(PbCore::Instance().PBCORE_GetGSDProperty(id, TransferRoom()));
}

std::optional<QString> ReadMasterProperty(int32_t pbNo, int32_t id) {
  return AnswerOf(PbCore::Instance().PBCORE_GetSetMasterProperty(pbNo, id, PBCORE_PROPERTY_GET, TransferRoom()));
}

QString JoinFlags(const QList<bool>& flags) {
  QStringList fields;
  // {true, false, true} gives "1@0@1"; an empty list gives an empty string.
  for (bool flag : flags) fields.append(flag ? QStringLiteral("1") : QStringLiteral("0"));
  return fields.join(QLatin1Char('@'));
}
