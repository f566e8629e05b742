#include "model/ValueChecks.h"

#include <algorithm>
#include <limits>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/TagRecord.h"
#include "model/BaudRates.h"
#include "model/GsdAccess.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"

namespace pb {

namespace {

constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kUint32Max = std::numeric_limits<uint32_t>::max();

// The last byte of a tag position: byte * 10 + bit must fit 32 signed bits.
constexpr int64_t kLastTagByte = (kInt32Max - 9) / 10;

}  // namespace

std::string OutsideRange(std::string_view what, int64_t value, int64_t first, int64_t last) {
  if (value >= first && value <= last) return {};
  return std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(first) + ".." +
         std::to_string(last);
}

std::string StationAddressRefusal(std::string_view what, int64_t address) {
  return OutsideRange(what, address, 0, kMaxStationAddress);
}

std::string BaudCodeRefusal(int64_t code) {
  if (code >= 0 && IsValidBaudCode(static_cast<uint32_t>(std::min<int64_t>(code, kUint32Max)))) return {};
  return "baud-rate code " + std::to_string(code) + " names no bus rate (0 to 4, 6 to 11)";
}

int32_t CheckBaudSupport(ModelEngine& engine, const MasterRecord& master, uint32_t code,
                         const SlaveRecord** refusedSlave) {
  if (GsdLibraryEntry* entry = FindEntryByName(engine, master.GSDFileName);
      entry && !EntrySupportsBaudCode(engine, *entry, code))
    return -18;
  for (const SlaveRecord& slave : master.Slaves) {
    GsdLibraryEntry* entry = FindEntryByName(engine, slave.GSDFileName);
    if (entry && !EntrySupportsBaudCode(engine, *entry, code)) {
      if (refusedSlave) *refusedSlave = &slave;
      return -19;
    }
  }
  return 1;
}

std::string ProfileRefusal(int64_t profile) {
  return OutsideRange("bus profile", profile, kProfileSingleMaster, kProfileUserDefined);
}

bool AnyHotStandby(const std::array<MasterRecord, 16>& masters) {
  return std::any_of(masters.begin(), masters.end(), [](const MasterRecord& m) { return m.HotStandby != 0; });
}

std::string HotStandbyRefusal(int64_t value) {
  return OutsideRange("hot standby", value, 0, 1);
}

std::string SwitchoverTimeRefusal(int64_t time) {
  return OutsideRange("switch-over time", time, std::numeric_limits<int32_t>::min(), kInt32Max);
}

std::string HotStandbyFactorRefusal(int64_t factor) {
  return OutsideRange("hot-standby factor", factor, 0, kUint32Max);
}

std::string RepeaterCountRefusal(int64_t count) {
  return OutsideRange("repeater count", count, 0, std::numeric_limits<uint16_t>::max());
}

std::string BusParameterRefusal(size_t field, int64_t value) {
  const BusParameterField& f = kBusParameterFields.at(field);
  return OutsideRange("bus parameter " + std::string(f.name), value, 0, f.last);
}

bool HsaBelowProfileLimit(const MasterRecord& master, uint32_t hsa) {
  if (master.Profile == kProfileMultiMasterDp) return hsa < master.BusHSA;
  if (master.Profile == kProfileDpFmsMaster) return hsa < master.GetHighestAddress();
  return false;
}

std::string DprOffsetRefusal(bool input, int64_t offset, uint32_t length) {
  return OutsideRange(input ? "input offset" : "output offset", offset, 0, kInt32Max - int64_t{length});
}

uint32_t MasterDprLength(const GsdLibraryEntry* masterEntry, const MasterRecord& master, bool input) {
  if (masterEntry) return input ? masterEntry->ADRESSING_SIZE_INP : masterEntry->ADRESSING_SIZE_OUTP;
  return input ? master.Adressing_Size_Inp : master.Adressing_Size_Outp;
}

bool TitleOfAnotherMaster(const std::array<MasterRecord, 16>& masters, const MasterRecord& self,
                          const std::string& title) {
  return std::any_of(masters.begin(), masters.end(),
                     [&](const MasterRecord& m) { return &m != &self && m.IsUsed() && m.PB_Name == title; });
}

std::string GroupMembershipRefusal(uint8_t modeFlags, uint8_t syncMask, uint8_t freezeMask, uint8_t membership) {
  for (int g = 0; g < 8; ++g) {
    const uint32_t bit = 1u << g;
    if (!(membership & bit)) continue;
    const char* mode = nullptr;
    if ((freezeMask & bit) && !(modeFlags & kFreezeModeFlag))
      mode = "freeze";
    else if ((syncMask & bit) && !(modeFlags & kSyncModeFlag))
      mode = "sync";
    if (mode)
      return "group " + std::to_string(g + 1) + " is a " + mode + " group, and the station's GSD file has no " + mode +
             " mode";
  }
  return {};
}

int32_t CheckModuleByteLimits(const GsdLibraryEntry& entry, int64_t inputBytes, int64_t outputBytes,
                              int64_t parameterBytes, std::string& why) {
  if (parameterBytes > entry.MAX_USER_PRM_DATA_LEN) {
    why = std::to_string(parameterBytes) + " parameter bytes are more than the " +
          std::to_string(entry.MAX_USER_PRM_DATA_LEN) + " of Max_User_Prm_Data_Len";
    return -28;
  }
  const auto over = [&](int64_t bytes, int64_t limit, const char* what, const char* keyword) {
    if (bytes <= limit) return false;
    why = std::to_string(bytes) + " " + what + " bytes are more than the " + std::to_string(limit) + " of " + keyword;
    return true;
  };
  if (entry.MAX_INPUT_LEN != 0 && over(inputBytes, entry.MAX_INPUT_LEN, "input", "Max_Input_Len")) return -16;
  if (entry.MAX_OUTPUT_LEN != 0 && over(outputBytes, entry.MAX_OUTPUT_LEN, "output", "Max_Output_Len")) return -16;
  if (over(inputBytes + outputBytes, entry.MAX_DATA_LEN, "input and output", "Max_Data_Len")) return -16;
  return 1;
}

std::string ModuleCountRefusal(const GsdLibraryEntry& entry, size_t modules) {
  if (modules <= entry.MAX_MODULE) return {};
  return std::to_string(modules) + " modules are more than the " + std::to_string(entry.MAX_MODULE) + " of " +
         (entry.MODULAR_STATION == 0 ? "a compact station" : "Max_Module");
}

size_t ModuleParameterBytes(const ModuleRecord& module) {
  return module.m_ExtUserPrmData.size() + module.m_ExtUserPrmDataConst.size();
}

size_t SlaveParameterBytes(const SlaveRecord& slave) {
  size_t sum = ModuleParameterBytes(slave.GlobalModule);
  for (const ModuleRecord& module : slave.Modules) sum += ModuleParameterBytes(module);
  return sum;
}

std::string TagFieldRefusal(std::string_view what, int64_t value) {
  int64_t last = kLastTagByte;
  if (what == "type")
    last = static_cast<int64_t>(TagTypeTable.size()) - 1;
  else if (what == "first bit" || what == "last bit")
    last = 7;
  else if (what == "format")
    last = 3;
  return OutsideRange("tag " + std::string(what), value, 0, last);
}

std::string TagNameRefusal(std::string_view name) {
  if (name.empty()) return "a tag needs a name";
  if (name.find_first_of("@,;") != std::string_view::npos)
    return "the tag name \"" + std::string(name) + "\" holds a character that separates the fields of a tag (@ , ;)";
  return {};
}

std::string TagPlacementRefusal(const TagRecord& tag, const ModuleRecord& module, int direction) {
  if (tag.EndPos < tag.StartPos)
    return "the tag ends (" + std::to_string(tag.EndPos / 10) + "." + std::to_string(tag.EndPos % 10) +
           ") before it begins (" + std::to_string(tag.StartPos / 10) + "." + std::to_string(tag.StartPos % 10) + ")";
  const uint32_t bytes = direction == 0 ? module.InputBytes : module.OutputBytes;
  if (tag.EndPos / 10 < static_cast<int32_t>(bytes)) return {};
  return "the tag ends in byte " + std::to_string(tag.EndPos / 10) + ", past the module's " + std::to_string(bytes) +
         (direction == 0 ? " input" : " output") + (bytes == 1 ? " byte" : " bytes");
}

}  // namespace pb
