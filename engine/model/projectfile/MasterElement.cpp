#include <cstring>
#include <string_view>

#include "gsd/GsdLibrary.h"
#include "model/BusTimes.h"
#include "model/DprOccupancyMap.h"
#include "model/GsdAccess.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb::projectfile {

namespace {

constexpr int32_t kHighestBaudCode = 11;

int32_t Int(uint32_t value) {
  return static_cast<int32_t>(value);
}

// Files of these program versions stored a MultiMasterDP profile for buses that
// were single-master ones.
bool IsVersionWithoutMultiMaster(std::string_view version) {
  return version.substr(0, 3) == "1.1" || version == "1.2.0";
}

// Marks a module's range as taken. A range outside the map is refused: the cells
// are indexes, and a file must not make us write beside the map.
void MarkTaken(DprOccupancyMap& map, int32_t start, uint32_t count, const char* direction) {
  if (count == 0) return;
  if (start < 0 || int64_t{start} + count > static_cast<int64_t>(kDprAreaSize))
    throw MalformedProjectFile(std::string(direction) + " range out of the memory area: " + std::to_string(start) +
                               " (" + std::to_string(count) + " bytes)");
  for (uint32_t i = 0; i < count; ++i) map.cells[static_cast<size_t>(start) + i] = DprOccupancyMap::kTaken;
}

void MarkModule(MasterRecord& master, const ModuleRecord& module) {
  MarkTaken(master.InputMap, module.InputDPRAddress, module.InputBytes, "input");
  MarkTaken(master.OutputMap, module.OutputDPRAddress, module.OutputBytes, "output");
}

// Reads one Slave element twice: first with its modules, then, after the GSD
// defaults, once more so the file's values win over the defaults.
int32_t ReadSlave(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd) {
  SlaveRecord slave;
  const int32_t first = ReadSlaveElement(engine, slave, element, true, gsd);
  if (first < 0) return first;
  if (master.FindSlaveByAddress(slave.Address) >= 0)
    throw MalformedProjectFile("two slaves at station address " + std::to_string(slave.Address));
  MarkModule(master, slave.GlobalModule);
  for (const ModuleRecord& module : slave.Modules) MarkModule(master, module);

  GsdLibraryEntry* entry = gsd.Find(slave.GSDFileName);
  if (entry == nullptr) {
    engine.error.SetText(slave.GSDFileName);
    return PBCORE_ERR_GSD_NOT_INSTALLED;
  }
  ReadGsdDetails(engine, *entry);
  ModuleRecord global = slave.GlobalModule;
  slave.ApplyGsdDefaults(*entry);
  slave.GlobalModule = std::move(global);
  ReadSlaveElement(engine, slave, element, false, gsd);
  master.Slaves.push_back(std::move(slave));
  // Counted once the slave is in the master: a read that fails before gives
  // back only what the master holds.
  ++entry->ProjectUseCount;
  return 1;
}

uint8_t Low8(int32_t v) {
  return static_cast<uint8_t>(v & 0xFF);
}
uint16_t Low16(int32_t v) {
  return static_cast<uint16_t>(v & 0xFFFF);
}

}  // namespace

void WriteMasterElement(ModelEngine& engine, MasterRecord& master, XmlOut& element) {
  MasterParameterBlock& b = master.Block;
  const bool userDefined = master.Profile == kProfileUserDefined;
  BusTimes times;
  uint32_t watchdog = master.StoredWatchdog;
  if (CalcBusTimes(engine, userDefined, times) == 1) {
    b.TID1 = static_cast<uint16_t>(times.Tid1);
    b.TID2 = static_cast<uint16_t>(times.Tid2);
    watchdog = times.Watchdog;
  }

  WriteIntValue(element, "mRecord_TS", b.StationAddress);
  WriteTextValue(element, "Name", master.Name);
  WriteTextValue(element, "Model_Name", master.Model_Name);
  WriteTextValue(element, "PB_Name", master.PB_Name);
  WriteIntValue(element, "Repeater", b.RepeaterCount);
  WriteIntValue(element, "lPathId", master.lPathId);
  WriteIntValue(element, "HotStandby", master.HotStandby);
  WriteIntValue(element, "HotStandbySwitchoverTime", master.HotStandbySwitchoverTime);
  WriteIntValue(element, "SerialNumber", master.SerialNumber);
  WriteIntValue(element, "SNRValid", master.SNRValid);
  WriteTextValue(element, "GSDFileName", master.GSDFileName);
  WriteIntValue(element, "mRecord_Data_rate", b.BaudRate);
  WriteTextValue(element, "mRecord_Group_Sync", MaskText(b.GroupSync));
  WriteTextValue(element, "mRecord_Group_Freeze", MaskText(b.GroupFreeze));
  WriteIntValue(element, "IdentNumber", b.IdentNumber);  // high byte first: high * 256 + low
  WriteIntValue(element, "Adressing_Offset_Inp", Int(master.Adressing_Offset_Inp));
  WriteIntValue(element, "Adressing_Offset_Outp", Int(master.Adressing_Offset_Outp));
  WriteIntValue(element, "mRecord_TTR", Int(b.TTR));
  WriteIntValue(element, "mRecord_Delta_TTR", Int(b.Delta_TTR));
  WriteIntValue(element, "mRecord_TID1", b.TID1);
  WriteIntValue(element, "mRecord_TID2", b.TID2);
  WriteIntValue(element, "mRecord_Watchdog", Int(watchdog));
  WriteTextValue(element, "Comment", master.Comment);
  WriteIntValue(element, "Profile", Int(master.Profile));
  WriteIntValue(element, "mRecord_Tsl", b.Tsl);
  WriteIntValue(element, "mRecord_MinTSDR", b.MinTSDR);
  WriteIntValue(element, "mRecord_MaxTSDR", b.MaxTSDR);
  WriteIntValue(element, "mRecord_TQui", b.TQui);
  WriteIntValue(element, "mRecord_TSet", b.TSet);
  WriteIntValue(element, "mRecord_G", b.G);
  WriteIntValue(element, "mRecord_Max_retry_limit", b.MaxRetryLimit);
  WriteIntValue(element, "mRecord_HSA", b.HSA);

  for (const size_t position : master.SlavesInAddressOrder()) {
    element.Begin("Slave");
    element.Break();
    WriteSlaveElement(master.Slaves[position], element);
    element.Break();
    element.End();
  }

  WriteValueHoldingBreak(element, "WordAddr_Mode", std::to_string(b.WordAddr_Mode));
  WriteValueHoldingBreak(element, "Motorola__Format", std::to_string(b.Motorola__Format));
  WriteIntValue(element, "UINT32ChkSum", Int(master.UINT32ChkSum));
  WriteIntValue(element, "Dual_Port_Ram_Type", Int(master.Dual_Port_Ram_Type));
  WriteIntValue(element, "Adressing_Size_Inp", Int(master.Adressing_Size_Inp));
  WriteIntValue(element, "Adressing_Size_Outp", Int(master.Adressing_Size_Outp));
}

int32_t ReadMasterElement(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd) {
  MasterParameterBlock& b = master.Block;
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "Master");
    const std::string_view name = child.name();
    if (name == "Slave") {
      const int32_t result = ReadSlave(engine, master, child, gsd);
      if (result < 0) return result;
    } else if (name == "mRecord_TS") {
      const int32_t station = IntValue(child);
      if (station < 0 || station > static_cast<int32_t>(kMaxStationAddress))
        throw MalformedProjectFile("master station address out of range: " + std::to_string(station));
      b.StationAddress = static_cast<uint8_t>(station);
    } else if (name == "Name") {
      master.Name = TextValue(child);
    } else if (name == "Model_Name") {
      master.Model_Name = TextValue(child);
    } else if (name == "PB_Name") {
      master.PB_Name = TextValue(child);
    } else if (name == "Repeater") {
      b.RepeaterCount = Low16(IntValue(child));
    } else if (name == "lPathId") {
      master.lPathId = IntValue(child);
    } else if (name == "HotStandby") {
      master.HotStandby = Low8(IntValue(child));
    } else if (name == "HotStandbySwitchoverTime") {
      master.HotStandbySwitchoverTime = IntValue(child);
    } else if (name == "SerialNumber") {
      // Written signed; an unsigned form of the same bits reads back alike.
      master.SerialNumber = static_cast<int32_t>(static_cast<uint32_t>(ParseInt64Prefix(RawValue(child))));
    } else if (name == "SNRValid") {
      master.SNRValid = IntValue(child);
    } else if (name == "GSDFileName") {
      master.GSDFileName = TextValue(child);
      GsdLibraryEntry* entry = gsd.Find(master.GSDFileName);
      if (entry == nullptr) {
        engine.error.SetText(master.GSDFileName);
        return PBCORE_ERR_GSD_NOT_INSTALLED;
      }
      if (master.Model_Name.empty()) master.Model_Name = entry->MODEL_NAME;
      ++entry->ProjectUseCount;
    } else if (name == "mRecord_Data_rate") {
      const int32_t code = IntValue(child);
      if (code < 0 || code > kHighestBaudCode)
        throw MalformedProjectFile("baud-rate code out of range: " + std::to_string(code));
      b.BaudRate = static_cast<uint8_t>(code);
    } else if (name == "mRecord_Group_Sync") {
      b.GroupSync = ParseMaskText(RawValue(child));
    } else if (name == "mRecord_Group_Freeze") {
      b.GroupFreeze = ParseMaskText(RawValue(child));
    } else if (name == "IdentNumber") {
      const int32_t v = IntValue(child);
      b.IdentNumber = static_cast<uint16_t>((static_cast<uint8_t>(v / 256) << 8) | static_cast<uint8_t>(v % 256));
    } else if (name == "Adressing_Offset_Inp") {
      master.Adressing_Offset_Inp = static_cast<uint32_t>(IntValue(child));
    } else if (name == "Adressing_Offset_Outp") {
      master.Adressing_Offset_Outp = static_cast<uint32_t>(IntValue(child));
    } else if (name == "mRecord_TTR") {
      b.TTR = static_cast<uint32_t>(IntValue(child));
    } else if (name == "mRecord_Delta_TTR") {
      b.Delta_TTR = static_cast<uint32_t>(IntValue(child));
    } else if (name == "mRecord_TID1") {
      b.TID1 = Low16(IntValue(child));
    } else if (name == "mRecord_TID2") {
      b.TID2 = Low16(IntValue(child));
    } else if (name == "mRecord_Watchdog") {
      master.StoredWatchdog = static_cast<uint32_t>(IntValue(child));
    } else if (name == "Comment") {
      master.Comment = TextValue(child);
    } else if (name == "Profile") {
      master.Profile = static_cast<uint32_t>(IntValue(child));
      if (master.Profile == kProfileMultiMasterDp && IsVersionWithoutMultiMaster(engine.project.file.ProjectGuiVersion))
        master.Profile = kProfileSingleMaster;
    } else if (name == "mRecord_Tsl") {
      b.Tsl = Low16(IntValue(child));
    } else if (name == "mRecord_MinTSDR") {
      b.MinTSDR = Low16(IntValue(child));
    } else if (name == "mRecord_MaxTSDR") {
      b.MaxTSDR = Low16(IntValue(child));
    } else if (name == "mRecord_TQui") {
      b.TQui = Low8(IntValue(child));
    } else if (name == "mRecord_TSet") {
      b.TSet = Low8(IntValue(child));
    } else if (name == "mRecord_G") {
      b.G = Low8(IntValue(child));
    } else if (name == "mRecord_Max_retry_limit") {
      b.MaxRetryLimit = Low8(IntValue(child));
    } else if (name == "mRecord_HSA") {
      b.HSA = Low8(IntValue(child));
    } else if (name == "WordAddr_Mode") {
      b.WordAddr_Mode = Low8(IntValue(child));
    } else if (name == "Motorola__Format") {
      b.Motorola__Format = Low8(IntValue(child));
    } else if (name == "UINT32ChkSum") {
      master.UINT32ChkSum = static_cast<uint32_t>(IntValue(child));
    } else if (name == "Dual_Port_Ram_Type") {
      master.Dual_Port_Ram_Type = static_cast<uint32_t>(IntValue(child));
    } else if (name == "Adressing_Size_Inp") {
      master.Adressing_Size_Inp = static_cast<uint32_t>(IntValue(child));
    } else if (name == "Adressing_Size_Outp") {
      master.Adressing_Size_Outp = static_cast<uint32_t>(IntValue(child));
    }
  }
  return 1;
}

}  // namespace pb::projectfile
