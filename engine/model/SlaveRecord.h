// One slave station of a master system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gsd/ModuleRecord.h"

namespace pb {

struct GsdLibraryEntry;

inline constexpr size_t kSlaveDownloadRecordSize = 1749;

// The elements of a slave that a load reads as its GSD file's defaults.
inline constexpr uint8_t kSlaveDefaultDiagUpdateDelay = 1u << 0;
inline constexpr uint8_t kSlaveDefaultCheckCfgMode = 1u << 1;

// Every field of a slave but its modules: what a change of its own
// properties may alter, copied and exchanged apart from the modules.
struct SlaveFields {
  uint32_t Address = 0;  // station address 0 to 126
  std::string Name;
  std::string Comment;
  std::string Model_Name;
  uint8_t Group_Ident = 0;  // bit n-1 = member of group n
  uint32_t WDogBit = 1;
  std::string GSDFileName;
  uint32_t C1_Max_Data_Len = 0;
  uint32_t Diag_Update_Delay = 0;
  uint32_t Alarm_Sequence_Mode_Count = 0;
  uint32_t AlarmTypeMode = 0;  // ALARM_TYPE_MODE_SUPP of the GSD file
  uint32_t Diagnostic_Alarm_supp = 0;
  uint32_t Process_Alarm_supp = 0;
  uint32_t Pull_Plug_Alarm_supp = 0;
  uint32_t Status_Alarm_supp = 0;
  uint32_t Update_Alarm_supp = 0;
  uint32_t Manufacturer_Specific_Alarm_supp = 0;
  uint32_t Extra_Alarm_SAP_SAP51 = 0;
  uint32_t Check_Cfg_Mode_DPV1 = 0;
  uint32_t FailSafeRequired = 0;  // FAIL_SAFE_REQUIRED of the GSD file
  uint32_t DPV1_Activated = 0;
  uint32_t Active = 1;
  ModuleRecord GlobalModule;  // the slave's own user parameter data
  uint32_t NrOutputBytes = 0;
  uint32_t NrInputBytes = 0;
  // The elements the project file lacked while the station's GSD file was
  // not installed (kSlaveDefault... bits): they are the file's defaults, given
  // once the file is; until then a save leaves them out, as the file did.
  uint8_t GsdDefaultsMissing = 0;

  // The numbers a new slave takes from its library entry (C1 length,
  // diagnosis delay, check mode, alarm type mode, fail-safe).
  void ApplyGsdNumberDefaults(const GsdLibraryEntry& entry);
};

struct SlaveRecord : SlaveFields {
  std::vector<ModuleRecord> Modules;  // module number = position + 1
  // Built by the download, which no change of the slave's own fields makes.
  std::array<uint8_t, kSlaveDownloadRecordSize> DownloadRecord{};

  // Takes the GSD-derived fields of a new slave from its library entry (GSD file name,
  // C1 length, diagnosis delay, model, check mode, alarm type mode, fail-safe, global module).
  void ApplyGsdDefaults(const GsdLibraryEntry& entry);
};

}  // namespace pb
