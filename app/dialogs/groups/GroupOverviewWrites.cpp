/*
 * Sends the ticks of one row of group boxes to the engine as a complete set and returns whether it
 * was accepted. The master's two sets share SetMasterGroup, while a slave's set needs its slave
 * selected first. The boxes are only read here, so after a refusal they keep the user's ticks
 * unless the caller resets them.
 */
#include "dialogs/groups/GroupOverviewWrites.h"

#include <QCheckBox>

#include "dialogs/DialogEngine.h"
#include "dialogs/groups/GroupPageState.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

QString SetOf(const std::array<QCheckBox*, 8>& boxes) {
  QList<bool> ticks;
  // A missing box counts as unticked, so the set has eight flags in any case.
  for (const QCheckBox* box : boxes) ticks.append(box != nullptr && box->isChecked());
  return JoinFlags(ticks);
}

}  // namespace

// The property and the flag must name the same mode, since one picks the target and the other the
// boxes and the message.
bool GroupOverviewWrites::SetMasterGroup(int32_t propertyId, bool freeze) {
  const int32_t pbNo = static_cast<int32_t>(LeadingNumber(state_.PicAllTag));
  const QString set = SetOf(freeze ? state_.chkF : state_.chkS);
  const int32_t rc = PbCore::Instance().PBCORE_GetSetMasterProperty(pbNo, propertyId, PBCORE_PROPERTY_SET, set);
  if (rc >= 0) return true;
  // A fatal engine result returns false without a message from here.
  if (rc == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  // A member without the mode is what the group text says; any other
  // refusal (a master system without its master) says the engine's reason.
  const QString text = rc == PBCORE_ERR_GROUP_NOT_SUPPORTED
                           ? LngText(freeze ? "/Error/ErrFreezeGroup" : "/Error/ErrSyncGroup")
                           : ErrorDef_WithEngineReason(LngText("/Error/ErrMasterGroupNotChanged"));
  MsgBox(text, MsgCritical + MsgOkOnly, LngText("/Error/ErrGroupSyncFreeze"));
  return false;
}

bool GroupOverviewWrites::SetMasterSyncGroup() {
  return SetMasterGroup(PBMASTER_GROUP_SYNC, false);
}

bool GroupOverviewWrites::SetMasterFreezeGroup() {
  return SetMasterGroup(PBMASTER_GROUP_FREEZE, true);
}

bool GroupOverviewWrites::SetGroupForSlave(int16_t Index) {
  const GroupSlaveRow* row = state_.SlaveRow(Index);
  if (row == nullptr) return false;
  PbCore& core = PbCore::Instance();
  const int32_t pbNo = static_cast<int32_t>(LeadingNumber(state_.PicAllTag));
  const int32_t address = static_cast<int32_t>(LeadingNumber(row->tag));
  // A row whose slave is gone from its master system writes nothing.
  if (core.PBCORE_SetActiveSlave(pbNo, address) < 0) return false;
  const int32_t rc = WriteSlaveProperty(SLAVE_GROUP_IDENT, SetOf(row->chkGroup));
  if (rc >= 0) return true;
  if (rc != PBCORE_ERR_ENGINE_EXCEPTION)
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_GetSetSlaveProperty(SLAVE_GROUP_IDENT)"));
  return false;
}
