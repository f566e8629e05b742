/*
 * Fills a slave's fields from its GSD library entry, the numbers through a step that can also run
 * alone.
 */
#include "gsd/GsdLibraryEntry.h"
#include "model/SlaveRecord.h"

namespace pb {

void SlaveFields::ApplyGsdNumberDefaults(const GsdLibraryEntry& entry) {
  C1_Max_Data_Len = entry.C1_MAX_DATA_LEN;
  Diag_Update_Delay = entry.DIAG_UPDATE_DELAY;
  Check_Cfg_Mode_DPV1 = entry.CHECK_CFG_MODE;
  AlarmTypeMode = entry.ALARM_TYPE_MODE_SUPP;
  FailSafeRequired = entry.FAIL_SAFE_REQUIRED;
}

void SlaveRecord::ApplyGsdDefaults(const GsdLibraryEntry& entry) {
  GSDFileName = entry.FileName;
  Model_Name = entry.MODEL_NAME;
  ApplyGsdNumberDefaults(entry);
  // Replaces the whole global module, so the status bit is patched after it, in the slave's copy.
  GlobalModule = entry.GlobalModule;
  // The fail-safe bit of the first DP-V1 status byte follows the file.
  if (entry.DPV1_SLAVE == 1 && !GlobalModule.m_FinalUserPrmData.empty()) {
    uint8_t& status = GlobalModule.m_FinalUserPrmData[0];
    // Only bit 6 changes: 0x80 becomes 0xC0 when FAIL_SAFE is 1, and 0xC0 becomes 0x80 otherwise.
    status = entry.FAIL_SAFE == 1 ? static_cast<uint8_t>(status | 0x40) : static_cast<uint8_t>(status & ~0x40);
  }
}

}  // namespace pb
