#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/BusTimes.h"
#include "model/ConfigDatabase.h"
#include "model/DprOccupancyMap.h"
#include "model/GsdAccess.h"
#include "model/GsdConformance.h"
#include "model/MasterGsdFile.h"
#include "model/MasterProperties.h"
#include "model/MasterRecord.h"
#include "model/MasterSystems.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "model/Slaves.h"
#include "model/ValueChecks.h"
#include "model/projectfile/Elements.h"
#include "model/projectfile/GsdEntryCache.h"
#include "model/projectfile/ValueElement.h"
#include "pbcore.h"

namespace pb::projectfile {

namespace {

// The bits of a 32-bit field that files have always held signed (its reader,
// Bits32, takes the signed and the unsigned form alike).
int32_t SignedBits(uint32_t value) {
  return static_cast<int32_t>(value);
}

// Files of these program versions stored a MultiMasterDP profile for buses that
// were single-master ones.
bool IsVersionWithoutMultiMaster(std::string_view version) {
  return version.substr(0, 3) == "1.1" || version == "1.2.0";
}

// Until its Address element is read a slave is named by its place.
constexpr uint32_t kNoAddressYet = kUnusedStationAddress;

std::string SlaveOwner(const SlaveRecord& slave, size_t place) {
  return slave.Address == kNoAddressYet ? "Slave element " + std::to_string(place) : StationOwner(slave);
}

// Reads one Slave element twice: first with its modules, then, after the GSD
// defaults, once more so the file's values win over the defaults.
int32_t ReadSlave(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd,
                  LoadInfoList& loadInfo, const std::string& where) {
  SlaveRecord slave;
  slave.Address = kNoAddressYet;
  // The notes of the station, each following its name (": ...", ", module 2: ...").
  std::vector<std::string> readAsDefault;
  std::vector<size_t> withoutCfgData;
  try {
    const int32_t first =
        ReadSlaveElement(engine, slave, element, true, gsd, loadInfo, &readAsDefault, &withoutCfgData);
    if (first < 0) return first;
    if (slave.Address == kNoAddressYet) throw MalformedProjectFile("no Address element");
  } catch (MalformedProjectFile& e) {
    e.Within(SlaveOwner(slave, master.Slaves.size() + 1));
    throw;
  }

  // A station without its GSD file's name (no element, or an empty one) is
  // kept as one whose file is missing: the project's rules mark it until it
  // is replaced by a station whose file is installed.
  GsdLibraryEntry* entry = slave.GSDFileName.empty() ? nullptr : gsd.FindStation(slave.GSDFileName);
  if (entry != nullptr) ReadGsdDetails(engine, *entry);
  GiveMissingCfgData(slave, entry, withoutCfgData, readAsDefault,
                     entry == nullptr && !slave.GSDFileName.empty() && gsd.Find(slave.GSDFileName) != nullptr);
  // What the element lacks of what the GSD file gives.
  const auto lacked = static_cast<uint8_t>((element.child("Diag_Update_Delay") ? 0 : kSlaveDefaultDiagUpdateDelay) |
                                           (element.child("Check_Cfg_Mode_DPV1") ? 0 : kSlaveDefaultCheckCfgMode));
  if (entry == nullptr) {
    // Its GSD file is not installed: the station keeps what the file holds for
    // it, as read, and is marked until the file is installed or it is replaced.
    // What the file lacks of what the GSD file gives waits for the file.
    if (!slave.GSDFileName.empty()) slave.GsdDefaultsMissing |= lacked;
    for (const std::string& line : readAsDefault) loadInfo.lines.push_back(where + ", " + StationOwner(slave) + line);
    // A file of the other kind installed under the name counts the use, as
    // every call that takes or gives one counts it by name.
    GsdLibraryEntry* named = slave.GSDFileName.empty() ? nullptr : gsd.Find(slave.GSDFileName);
    master.Slaves.push_back(std::move(slave));
    if (named != nullptr) ++named->ProjectUseCount;
    return 1;
  }
  ModuleRecord global = slave.GlobalModule;
  // The model name stays as the file holds it: the catalog step takes the
  // GSD file's, and tells the checksum's weighing the one it replaced.
  std::string modelName = std::move(slave.Model_Name);
  slave.ApplyGsdDefaults(*entry);
  slave.GlobalModule = std::move(global);
  slave.Model_Name = std::move(modelName);
  ReadSlaveElement(engine, slave, element, false, gsd, loadInfo, nullptr);
  NoteGsdDefaultsTaken(slave, *entry, lacked, readAsDefault);
  for (const std::string& line : readAsDefault) loadInfo.lines.push_back(where + ", " + StationOwner(slave) + line);
  master.Slaves.push_back(std::move(slave));
  // Counted once the slave is in the master: a read that fails before gives
  // back only what the master holds.
  ++entry->ProjectUseCount;
  return 1;
}

constexpr int64_t kUint32Last = std::numeric_limits<uint32_t>::max();

// The hot-standby factor of each rate, in the order of the switch-over text
// (kHsbyFactorCodes), named as the program's settings name them. Files of
// earlier versions hold none: each factor missing keeps what a new master
// system has.
constexpr std::array<const char*, kHsbyFactorCodes.size()> kHsbyFactorElements = {
    "HsbyWdFactor_BD_9K6",   "HsbyWdFactor_BD_19K2", "HsbyWdFactor_BD_45K45", "HsbyWdFactor_BD_93K75",
    "HsbyWdFactor_BD_187K5", "HsbyWdFactor_BD_500K", "HsbyWdFactor_BD_1M5",   "HsbyWdFactor_BD_3M",
    "HsbyWdFactor_BD_6M",    "HsbyWdFactor_BD_12M"};

// The position of a factor's element in kHsbyFactorElements, or npos.
size_t HsbyFactorElement(std::string_view name) {
  for (size_t i = 0; i < kHsbyFactorElements.size(); ++i)
    if (name == kHsbyFactorElements[i]) return i;
  return std::string_view::npos;
}

uint8_t Byte(pugi::xml_node child) {
  return static_cast<uint8_t>(NumberValue(child, 0, 0xFF));
}
uint16_t Word(pugi::xml_node child) {
  return static_cast<uint16_t>(NumberValue(child, 0, 0xFFFF));
}
// A 32-bit field the file writes signed: both its signed and its unsigned
// form read back to the same bits.
uint32_t Bits32(pugi::xml_node child) {
  return static_cast<uint32_t>(
      NumberValue(child, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()));
}
// One of the eleven bus parameters, held to what its storage (`storageLast`
// bits' worth) holds; past the range of the bus parameter call the project's
// rules mark it.
int64_t BusParameter(pugi::xml_node child, size_t field, int64_t storageLast) {
  const NumberField& range = kBusParameterFields.at(field);
  return StoredNumber(child, range.first, range.last, 0, std::max(range.last, storageLast));
}

// The bus parameters a master keeps as the project file holds them: under
// the user-defined profile its timing and Delta_TTR, under DP/FMS its
// Delta_TTR. Nothing counts them anew, so one the element lacks is read as a
// master just added holds it at the master's rate, and said so. A
// user-defined watchdog the element lacks is counted from the bus times once
// the stations' files are looked at, as Recalculate counts it, and the load's
// note of the bus times names it.
void ReadKeptBusParametersMissing(pugi::xml_node element, MasterRecord& master, const ElementNotes& notes) {
  const bool userDefined = master.Profile == kProfileUserDefined;
  if (!userDefined && master.Profile != kProfileDpFmsMaster) return;
  MasterParameterBlock& b = master.Block;
  const uint32_t code = b.BaudRate < SingleMasterBusParameters.size() ? b.BaudRate : MasterParameterBlock{}.BaudRate;
  const BusParameterRow& row = SingleMasterBusParameters[code];
  const std::string rate = *RateText(code) != '\0' ? RateText(code) : "rate code " + std::to_string(code);
  const auto take = [&](const char* name, auto& field, auto value) {
    if (element.child(name)) return;
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
    notes.Add(std::string(name) + " is missing; it is read as " + std::to_string(value) +
              ", what a master just added holds at " + rate);
  };
  if (userDefined) {
    take("mRecord_Tsl", b.Tsl, row.Tsl);
    take("mRecord_MinTSDR", b.MinTSDR, row.MinTSDR);
    take("mRecord_MaxTSDR", b.MaxTSDR, row.MaxTSDR);
    take("mRecord_TQui", b.TQui, row.TQui);
    take("mRecord_TSet", b.TSet, row.TSet);
    take("mRecord_G", b.G, row.G);
    take("mRecord_Max_retry_limit", b.MaxRetryLimit, row.MaxRetryLimit);
    master.WatchdogMissing = !element.child("mRecord_Watchdog");
  }
  take("mRecord_Delta_TTR", b.Delta_TTR, row.Delta_TTR);
}

}  // namespace

namespace {

// What the GSD files give the records of master slot `slot` as a load
// weighs the checksum it holds: what the installed files give now, and for
// a missing one what the checksum was counted with. A list of the version
// before's layout (its own files alone) is weighed as far as it goes, where
// every file beyond it is missing (a missing file's share is not counted).
// None where that is not known.
std::optional<std::vector<uint32_t>> SharesOfTheFilesNow(ModelEngine& engine, size_t slot) {
  const ChecksumBasis& basis = engine.project.Masters[slot].Basis;
  if (basis.sharesOfEarlierVersion) return std::nullopt;
  const std::vector<std::optional<uint32_t>> now = GsdFileShares(engine, slot);
  const std::vector<uint32_t>& counted = basis.gsdShares;
  if (now.empty()) return std::nullopt;
  const bool ownOnly = basis.sharesOfOwnFilesOnly && counted.size() < now.size();
  std::vector<uint32_t> shares;
  shares.reserve(now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (ownOnly && i >= counted.size()) {
      if (now[i]) return std::nullopt;
    } else if (now[i]) {
      shares.push_back(*now[i]);
    } else if (counted.size() == now.size() || ownOnly) {
      shares.push_back(counted[i]);
    } else {
      return std::nullopt;
    }
  }
  return shares;
}

// The element of the shares a checksum goes with, and what it holds.
struct SharesWritten {
  const char* element = kChecksumGsdSharesElement;
  std::span<const uint32_t> shares;
};

std::string GsdValuesText(std::span<const uint32_t> values) {
  std::string text;
  text.reserve(values.size() * 9);
  for (const uint32_t value : values) {
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08X", value);
    if (!text.empty()) text += ' ';
    text += hex;
  }
  return text;
}

// What the element says of the values of the GSD files the checksum was
// counted with: the hexadecimal CRCs, one for each file's share. None, with
// a note, for a text that is no such list.
std::optional<std::vector<uint32_t>> ReadGsdValuesText(const std::string& text) {
  std::vector<uint32_t> values;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    if (end - at != 8) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = at; i < end; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (digit < 0) return std::nullopt;
      value = (value << 4) | static_cast<uint32_t>(digit);
    }
    values.push_back(value);
    at = end + 1;
    if (end < text.size() && at == text.size()) return std::nullopt;
  }
  return values;
}

// The master element as a save writes it, the checksum as `checksum` says
// with the shares of the files `shares` (none: the element left out); the
// bus times as they count now, or as `timesAsRead` holds them.
uint32_t WriteMasterElementWith(ModelEngine& engine, MasterRecord& master, XmlOut& element, ChecksumWritten checksum,
                                const std::optional<SharesWritten>& shares,
                                const BusTimesAsRead* timesAsRead = nullptr);

// The shares a save writes with a checksum as `checksum` says.
std::optional<SharesWritten> SharesWrittenWith(const ChecksumBasis& basis, ChecksumWritten checksum) {
  // A checksum the engine tells goes with what it was counted from (just
  // now, or as the held one was, which the installed files still give);
  // one written back as read with what the file gave, under its element.
  if (checksum == ChecksumWritten::Vouched && !basis.sharesOfEarlierVersion && !basis.gsdShares.empty())
    return SharesWritten{kChecksumGsdSharesElement, basis.gsdShares};
  if (checksum == ChecksumWritten::AsRead && !basis.gsdShares.empty())
    return SharesWritten{basis.sharesOfEarlierVersion ? kEarlierChecksumGsdValuesElement : kChecksumGsdSharesElement,
                         basis.gsdShares};
  return std::nullopt;
}

}  // namespace

uint32_t WriteMasterElement(ModelEngine& engine, MasterRecord& master, XmlOut& element, ChecksumWritten checksum) {
  return WriteMasterElementWith(engine, master, element, checksum, SharesWrittenWith(master.Basis, checksum));
}

uint32_t MasterElementAsReadCrc(ModelEngine& engine, MasterRecord& master, const BusTimesAsRead& times) {
  XmlOut out([](std::string_view) {});
  // As the document frames it: the master element open, its first line break written.
  out.Begin("Master");
  out.Break();
  return WriteMasterElementWith(engine, master, out, ChecksumWritten::AsRead,
                                SharesWrittenWith(master.Basis, ChecksumWritten::AsRead), &times);
}

std::optional<uint32_t> MasterElementChecksumSource(ModelEngine& engine, MasterRecord& master, bool sharesAsCounted) {
  const auto slot = static_cast<size_t>(&master - engine.project.Masters.data());
  const ChecksumBasis& basis = master.Basis;
  const std::optional<std::vector<uint32_t>> shares = !sharesAsCounted ? SharesOfTheFilesNow(engine, slot)
                                                      : basis.sharesOfEarlierVersion || basis.gsdShares.empty()
                                                          ? std::nullopt
                                                          : std::optional(basis.gsdShares);
  if (!shares) return std::nullopt;
  XmlOut out([](std::string_view) {});
  // As the document frames it: the master element open, its first line break written.
  out.Begin("Master");
  out.Break();
  return WriteMasterElementWith(engine, master, out, ChecksumWritten::Vouched,
                                SharesWritten{kChecksumGsdSharesElement, *shares});
}

namespace {

uint32_t WriteMasterElementWith(ModelEngine& engine, MasterRecord& master, XmlOut& element, ChecksumWritten checksum,
                                const std::optional<SharesWritten>& shares, const BusTimesAsRead* timesAsRead) {
  // The source of the checksum: everything the element holds before it.
  element.BeginTap();
  // The bus times as they stand (what waits for a missing file, held): the
  // save writes them and changes nothing of the master. The multi-master
  // block holds the bus's token time, which the count leaves to it.
  MasterParameterBlock b = master.Block;
  uint32_t watchdog = master.StoredWatchdog;
  if (timesAsRead != nullptr) {
    // The values a count of the bus times writes, as the file held them;
    // the rest (what the master's file gives among them) as the master
    // holds it.
    const MasterParameterBlock& read = *timesAsRead->block;
    b.Tsl = read.Tsl;
    b.MinTSDR = read.MinTSDR;
    b.MaxTSDR = read.MaxTSDR;
    b.TQui = read.TQui;
    b.TSet = read.TSet;
    b.TTR = read.TTR;
    b.G = read.G;
    b.HSA = read.HSA;
    b.MaxRetryLimit = read.MaxRetryLimit;
    b.TID1 = read.TID1;
    b.TID2 = read.TID2;
    b.Delta_TTR = read.Delta_TTR;
    watchdog = timesAsRead->watchdog;
  } else if (BusTimesCount count; CountBusTimes(engine, master, master.Profile == kProfileUserDefined, count) == 1) {
    if (master.Profile == kProfileMultiMasterDp) count.block.TTR = b.TTR;
    b = count.block;
    watchdog = count.times.Watchdog;
  }

  // What the master's GSD file is still to give is written as the file that
  // was read wrote it: the elements left out, the name empty.
  const auto held = [&master](MasterGsdValue value) { return (master.GsdValuesMissing & (1u << value)) == 0; };
  WriteIntValue(element, "mRecord_TS", b.StationAddress);
  WriteTextValue(element, "Name", master.NameMissing ? std::string() : master.Name);
  WriteTextValue(element, "Model_Name", master.Model_Name);
  WriteTextValue(element, "PB_Name", master.PB_Name);
  WriteIntValue(element, "Repeater", b.RepeaterCount);
  WriteIntValue(element, "lPathId", master.lPathId);
  WriteIntValue(element, "HotStandby", master.HotStandby);
  WriteIntValue(element, "HotStandbySwitchoverTime", master.HotStandbySwitchoverTime);
  // The factors set the hot-standby watchdog with the switch-over time.
  for (size_t i = 0; i < kHsbyFactorElements.size(); ++i)
    WriteIntValue(element, kHsbyFactorElements[i], master.HsbyFactors[kHsbyFactorCodes[i]]);
  WriteIntValue(element, "SerialNumber", master.SerialNumber);
  WriteIntValue(element, "SNRValid", master.SNRValid);
  // A master system without its master module's file (one an earlier version
  // saved so) keeps it missing: the load reads it as it read it before.
  if (!master.GSDFileName.empty()) WriteTextValue(element, "GSDFileName", master.GSDFileName);
  WriteIntValue(element, "mRecord_Data_rate", b.BaudRate);
  WriteTextValue(element, "mRecord_Group_Sync", MaskText(b.GroupSync));
  WriteTextValue(element, "mRecord_Group_Freeze", MaskText(b.GroupFreeze));
  if (held(kGsdIdentNumber)) WriteIntValue(element, "IdentNumber", b.IdentNumber);  // high byte first: high * 256 + low
  if (held(kGsdOffsetInput)) WriteIntValue(element, "Adressing_Offset_Inp", SignedBits(master.Adressing_Offset_Inp));
  if (held(kGsdOffsetOutput)) WriteIntValue(element, "Adressing_Offset_Outp", SignedBits(master.Adressing_Offset_Outp));
  WriteIntValue(element, "mRecord_TTR", b.TTR);
  WriteIntValue(element, "mRecord_Delta_TTR", b.Delta_TTR);
  WriteIntValue(element, "mRecord_TID1", b.TID1);
  WriteIntValue(element, "mRecord_TID2", b.TID2);
  WriteIntValue(element, "mRecord_Watchdog", watchdog);
  WriteTextValue(element, "Comment", master.Comment);
  WriteIntValue(element, "Profile", master.Profile);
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

  if (held(kGsdWordAddrMode)) WriteValueHoldingBreak(element, "WordAddr_Mode", std::to_string(b.WordAddr_Mode));
  if (held(kGsdMotorolaFormat)) WriteValueHoldingBreak(element, "Motorola__Format", std::to_string(b.Motorola__Format));
  // A checksum the engine cannot tell, nor write back as read, is written as
  // none (0): a load that would trust it while a GSD file is missing must
  // not find one.
  // Spelled as the project file spelled it, where it is that checksum.
  if (checksum != ChecksumWritten::None && !master.Basis.spelling.empty() &&
      master.Basis.spelledValue == master.UINT32ChkSum)
    WriteTextValue(element, "UINT32ChkSum", master.Basis.spelling);
  else
    WriteIntValue(element, "UINT32ChkSum", checksum != ChecksumWritten::None ? SignedBits(master.UINT32ChkSum) : 0);
  if (held(kGsdDualPortRamType)) WriteIntValue(element, "Dual_Port_Ram_Type", SignedBits(master.Dual_Port_Ram_Type));
  if (held(kGsdSizeInput)) WriteIntValue(element, "Adressing_Size_Inp", master.Adressing_Size_Inp);
  if (held(kGsdSizeOutput)) WriteIntValue(element, "Adressing_Size_Outp", master.Adressing_Size_Outp);
  // What the files gave the records the checksum counts.
  if (shares) WriteTextValue(element, shares->element, GsdValuesText(shares->shares));
  const uint32_t source = element.EndTap();
  // With the checksum goes what it was counted from: a load that finds the
  // master system as written (the CRC of the element before this) may hold
  // it while a file the count takes is missing; any other may not. One
  // written back as read keeps the source it had, as the file held it: where
  // it is not the CRC of what the element holds, no load trusts it, and the
  // next one finds why as this one did.
  if (checksum == ChecksumWritten::Vouched)
    WriteIntValue(element, kChecksumSourceElement, SignedBits(source));
  else if (checksum == ChecksumWritten::AsRead && master.Basis.source)
    WriteIntValue(element, kChecksumSourceElement, SignedBits(*master.Basis.source));
  return source;
}

}  // namespace

int32_t ReadMasterElement(ModelEngine& engine, MasterRecord& master, pugi::xml_node element, GsdEntryCache& gsd,
                          LoadInfoList& loadInfo, const std::string& where) {
  MasterParameterBlock& b = master.Block;
  GsdLibraryEntry* entry = nullptr;
  // The values of the master's GSD file that the element holds.
  MasterGsdValueSet fileValuesHeld = 0;
  OnceEach once({"mRecord_TS",
                 "Name",
                 "Model_Name",
                 "PB_Name",
                 "Repeater",
                 "lPathId",
                 "HotStandby",
                 "HotStandbySwitchoverTime",
                 kHsbyFactorElements[0],
                 kHsbyFactorElements[1],
                 kHsbyFactorElements[2],
                 kHsbyFactorElements[3],
                 kHsbyFactorElements[4],
                 kHsbyFactorElements[5],
                 kHsbyFactorElements[6],
                 kHsbyFactorElements[7],
                 kHsbyFactorElements[8],
                 kHsbyFactorElements[9],
                 "SerialNumber",
                 "SNRValid",
                 "GSDFileName",
                 "mRecord_Data_rate",
                 "mRecord_Group_Sync",
                 "mRecord_Group_Freeze",
                 "IdentNumber",
                 "Adressing_Offset_Inp",
                 "Adressing_Offset_Outp",
                 "mRecord_TTR",
                 "mRecord_Delta_TTR",
                 "mRecord_TID1",
                 "mRecord_TID2",
                 "mRecord_Watchdog",
                 "Comment",
                 "Profile",
                 "mRecord_Tsl",
                 "mRecord_MinTSDR",
                 "mRecord_MaxTSDR",
                 "mRecord_TQui",
                 "mRecord_TSet",
                 "mRecord_G",
                 "mRecord_Max_retry_limit",
                 "mRecord_HSA",
                 "WordAddr_Mode",
                 "Motorola__Format",
                 "UINT32ChkSum",
                 "Dual_Port_Ram_Type",
                 "Adressing_Size_Inp",
                 "Adressing_Size_Outp",
                 kEarlierChecksumGsdValuesElement,
                 kChecksumGsdSharesElement,
                 kChecksumSourceElement},
                {"Slave"});
  const ElementNotes notes(&loadInfo.lines, where + ", master");
  try {
    TakeValueElements(element, once, notes, {}, {"mRecord_TS"});
  } catch (MalformedProjectFile& e) {
    e.Within("master");
    throw;
  }
  // The shares of either version, once the first of the two is read: a
  // second one decides in its place, said so.
  std::string_view sharesRead;
  for (pugi::xml_node child : element.children()) {
    RequireElement(child, "Master");
    const std::string_view name = child.name();
    if (name == "Slave") {
      const int32_t result = ReadSlave(engine, master, child, gsd, loadInfo, where);
      if (result < 0) return result;
      continue;
    }
    try {
      if (!once.Take(child)) {
        NoteUnknownElement(child, notes);
        continue;
      }
      if (const MasterGsdValue owned = MasterGsdValueOfElement(name); owned != kMasterGsdValueCount)
        fileValuesHeld |= 1u << owned;
      if (name == "mRecord_TS") {
        const int64_t station =
            NumberValue(child, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        Require(child, StationAddressRefusal("station address", station));
        b.StationAddress = static_cast<uint8_t>(station);
      } else if (name == "Name") {
        master.Name = TextValue(child, notes);
      } else if (name == "Model_Name") {
        master.Model_Name = TextValue(child, notes);
      } else if (name == "PB_Name") {
        master.PB_Name = TextValue(child, notes);
      } else if (name == "Repeater") {
        // Its field is its storage: a count past it cannot be held.
        b.RepeaterCount = static_cast<uint16_t>(StoredNumber(child, kRepeaterCountField.first, kRepeaterCountField.last,
                                                             kRepeaterCountField.first, kRepeaterCountField.last));
      } else if (name == "lPathId") {
        master.lPathId = Int32Value(child);
      } else if (name == "HotStandby") {
        master.HotStandby = static_cast<uint8_t>(StoredNumber(child, 0, 1, 0, 0xFF));
      } else if (name == "HotStandbySwitchoverTime") {
        const int64_t time =
            NumberValue(child, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
        Require(child, SwitchoverTimeRefusal(time));
        master.HotStandbySwitchoverTime = static_cast<int32_t>(time);
      } else if (const size_t factor = HsbyFactorElement(name); factor != std::string_view::npos) {
        master.HsbyFactors[kHsbyFactorCodes[factor]] =
            static_cast<uint32_t>(NumberValue(child, kHotStandbyFactorField.first, kHotStandbyFactorField.last));
      } else if (name == "SerialNumber") {
        // A module's serial number is 32 bits: its signed and its unsigned
        // decimal form name the same number, so both read back to it.
        master.SerialNumber = static_cast<int32_t>(Bits32(child));
      } else if (name == "SNRValid") {
        master.SNRValid = Int32Value(child);
      } else if (name == "GSDFileName") {
        master.GSDFileName = TextValue(child);
        // An empty name names no file, as a missing element does: the master
        // system opens marked (a save of an earlier version wrote it so).
        if (master.GSDFileName.empty()) continue;
        // A file that is not installed, or one of a slave, is marked
        // (ProjectRules.cpp) until a master module's file is (the use counts by name).
        GsdLibraryEntry* found = gsd.FindMaster(master.GSDFileName);
        if (found == nullptr) {
          if (GsdLibraryEntry* named = gsd.Find(master.GSDFileName)) ++named->ProjectUseCount;
          continue;
        }
        if (master.Model_Name.empty()) master.Model_Name = found->MODEL_NAME;
        ++found->ProjectUseCount;
        entry = found;
      } else if (name == "mRecord_Data_rate") {
        // A code that names no rate is kept and marked; every use of it is guarded.
        b.BaudRate = static_cast<uint8_t>(StoredNumber(child, kBaudRateField.first, kBaudRateField.last, 0, 0xFF));
      } else if (name == "mRecord_Group_Sync") {
        b.GroupSync = MaskValue(child);
      } else if (name == "mRecord_Group_Freeze") {
        b.GroupFreeze = MaskValue(child);
      } else if (name == "IdentNumber") {
        b.IdentNumber = Word(child);  // high byte * 256 + low byte
      } else if (name == "Adressing_Offset_Inp" || name == "Adressing_Offset_Outp") {
        // An offset is held as the signed number the save writes and the
        // rules quote: a negative one is kept and marked, one past 32 signed
        // bits cannot be held.
        (name == "Adressing_Offset_Inp" ? master.Adressing_Offset_Inp : master.Adressing_Offset_Outp) =
            static_cast<uint32_t>(Int32Value(child));
      } else if (name == "mRecord_TTR") {
        b.TTR = static_cast<uint32_t>(BusParameter(child, 9, kUint32Last));
      } else if (name == "mRecord_Delta_TTR") {
        b.Delta_TTR = static_cast<uint32_t>(BusParameter(child, 8, kUint32Last));
      } else if (name == "mRecord_TID1") {
        b.TID1 = Word(child);
      } else if (name == "mRecord_TID2") {
        b.TID2 = Word(child);
      } else if (name == "mRecord_Watchdog") {
        master.StoredWatchdog = static_cast<uint32_t>(BusParameter(child, 10, kUint32Last));
      } else if (name == "Comment") {
        master.Comment = TextValue(child, notes);
      } else if (name == "Profile") {
        master.Profile = static_cast<uint32_t>(
            StoredNumber(child, kProfileField.first, kProfileField.last, 0, std::numeric_limits<uint32_t>::max()));
        if (master.Profile == kProfileMultiMasterDp &&
            IsVersionWithoutMultiMaster(engine.project.file.ProjectGuiVersion)) {
          master.Profile = kProfileSingleMaster;
          notes.Add("Profile 2 (MultiMasterDP) is read as 0 (single master): version " +
                    Beginning(engine.project.file.ProjectGuiVersion) +
                    ", which saved this file, stored MultiMasterDP for single-master buses");
        }
      } else if (name == "mRecord_Tsl") {
        b.Tsl = static_cast<uint16_t>(BusParameter(child, 0, 0xFFFF));
      } else if (name == "mRecord_MinTSDR") {
        b.MinTSDR = static_cast<uint16_t>(BusParameter(child, 1, 0xFFFF));
      } else if (name == "mRecord_MaxTSDR") {
        b.MaxTSDR = static_cast<uint16_t>(BusParameter(child, 2, 0xFFFF));
      } else if (name == "mRecord_TQui") {
        b.TQui = static_cast<uint8_t>(BusParameter(child, 3, 0xFF));
      } else if (name == "mRecord_TSet") {
        b.TSet = static_cast<uint8_t>(BusParameter(child, 4, 0xFF));
      } else if (name == "mRecord_G") {
        b.G = static_cast<uint8_t>(BusParameter(child, 5, 0xFF));
      } else if (name == "mRecord_Max_retry_limit") {
        b.MaxRetryLimit = static_cast<uint8_t>(BusParameter(child, 6, 0xFF));
      } else if (name == "mRecord_HSA") {
        b.HSA = static_cast<uint8_t>(BusParameter(child, 7, 0xFF));
      } else if (name == "WordAddr_Mode") {
        b.WordAddr_Mode = Byte(child);
      } else if (name == "Motorola__Format") {
        b.Motorola__Format = Byte(child);
      } else if (name == "UINT32ChkSum") {
        // The checksum of the last save, which the next save computes anew
        // from the configuration: no number there changes the project, and
        // text that is none is passed over as well, said so.
        const std::string given = Utf8ToLatin1(RawValue(child));
        int64_t value = 0;
        const std::string why = NumberTextRefusal(
            given, {"UINT32ChkSum", std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()}, value);
        if (why.empty()) {
          master.UINT32ChkSum = static_cast<uint32_t>(value);
          // A spelling of its own (unsigned, say) is written back as it is.
          char canonical[16];
          const auto spelled = std::to_chars(canonical, canonical + sizeof canonical, SignedBits(master.UINT32ChkSum));
          if (given != std::string_view(canonical, static_cast<size_t>(spelled.ptr - canonical))) {
            master.Basis.spelling = given;
            master.Basis.spelledValue = master.UINT32ChkSum;
          }
        } else if (why.ends_with("is not a whole number"))
          notes.Add("UINT32ChkSum \"" + Beginning(given) +
                    "\" is not a whole number; it is passed over: a save writes the configuration checksum anew");
        else
          throw MalformedProjectFile(why);
      } else if (name == kChecksumSourceElement) {
        // Only weighed where a GSD file the checksum takes is missing: a
        // source that is no number, or none of 32 bits, vouches for nothing.
        int64_t value = 0;
        const std::string why = NumberTextRefusal(
            Utf8ToLatin1(RawValue(child)),
            {kChecksumSourceElement, std::numeric_limits<int32_t>::min(), std::numeric_limits<uint32_t>::max()}, value);
        if (why.empty())
          master.Basis.source = static_cast<uint32_t>(value);
        else
          notes.Add((why.ends_with("is not a whole number")
                         ? std::string(kChecksumSourceElement) + " is not a whole number"
                         : why) +
                    "; it is passed over: a save writes it anew with the configuration checksum");
      } else if (name == kChecksumGsdSharesElement || name == kEarlierChecksumGsdValuesElement) {
        // Weighed with the source: a text that is no list of CRCs vouches
        // for nothing, and neither does what an earlier version counted.
        const std::string given = Utf8ToLatin1(RawValue(child));
        if (std::optional<std::vector<uint32_t>> values = ReadGsdValuesText(given)) {
          if (!sharesRead.empty())
            notes.Add("holds both " + std::string(sharesRead) + " and " + std::string(name) + "; the later, " +
                      std::string(name) + ", is read and the other passed over");
          sharesRead = name;
          master.Basis.gsdShares = std::move(*values);
          master.Basis.sharesOfEarlierVersion = name == kEarlierChecksumGsdValuesElement;
        } else {
          notes.Add(std::string(name) + " \"" + Beginning(given) +
                    "\" is no list of CRCs in eight hexadecimal digits; it is passed over: a save writes it anew with "
                    "the configuration checksum");
        }
      } else if (name == "Dual_Port_Ram_Type") {
        master.Dual_Port_Ram_Type = Bits32(child);
      } else if (name == "Adressing_Size_Inp") {
        master.Adressing_Size_Inp = static_cast<uint32_t>(NumberValue(child, 0, std::numeric_limits<int32_t>::max()));
      } else if (name == "Adressing_Size_Outp") {
        master.Adressing_Size_Outp = static_cast<uint32_t>(NumberValue(child, 0, std::numeric_limits<int32_t>::max()));
      }
    } catch (MalformedProjectFile& e) {
      e.Within("master");
      throw;
    }
  }
  // A setting the element lacks (files of earlier versions have no hot
  // standby) is read as a master system just added has it, and said so, as
  // an empty one is.
  if (!element.child("HotStandby")) notes.Add("HotStandby is missing; it is read as 0, no hot-standby master");
  if (!element.child("UINT32ChkSum"))
    notes.Add("UINT32ChkSum is missing; it is read as no configuration checksum: a save writes it anew");
  for (const char* groups : {"mRecord_Group_Sync", "mRecord_Group_Freeze"})
    if (!element.child(groups)) notes.Add(std::string(groups) + " is missing; it is read as no group (00000000)");
  ReadKeptBusParametersMissing(element, master, notes);
  // What the master's GSD file owns is the file's, whichever calls came
  // before the load (its details may not have been read yet): a value the
  // element lacks (files of older versions have no area sizes) or holds
  // otherwise (a 0 an earlier fault wrote, a hand edit) is read as the file
  // gives it, as a master just added has it, and the note names both. The
  // offsets the installation sets: the project's stand where it has them.
  // Without its file read, an ident number the element lacks is none (0, which
  // no file gives) until the master module's file is named or installed: the
  // record's default would pass for one the project held.
  if (entry == nullptr && (fileValuesHeld & (1u << kGsdIdentNumber)) == 0) b.IdentNumber = 0;
  // A file named but not installed gives them once it is.
  if (entry == nullptr && !master.GSDFileName.empty()) master.GsdValuesMissing = kAllMasterGsdValues & ~fileValuesHeld;
  if (entry != nullptr) {
    ReadGsdDetails(engine, *entry);
    const MasterGsdValueSet missing = kAllMasterGsdValues & ~fileValuesHeld;
    // The checksum the element holds is weighed against the master system
    // as the element held it.
    MasterGsdValuesHeld asRead = HeldMasterGsdValues(master);
    asRead.missing = missing;
    const std::vector<MasterGsdValueChange> changes =
        TakeMasterGsdValues(master, *entry, kMasterGsdValuesButOffsets | missing);
    if (!changes.empty() || missing != 0) master.GsdValuesAsRead = std::make_unique<MasterGsdValuesHeld>(asRead);
    if (!changes.empty())
      notes.Add("the values of the master's GSD file " + entry->FileName +
                " are taken from it, and a save writes them so: " + MasterGsdChangesByElement(changes, missing));
  }
  return 1;
}

void NoteGsdDefaultsTaken(const SlaveRecord& slave, const GsdLibraryEntry& entry, uint8_t lacked,
                          std::vector<std::string>& notes) {
  for (const auto& [bit, element, value] :
       {std::tuple{kSlaveDefaultDiagUpdateDelay, "Diag_Update_Delay", slave.Diag_Update_Delay},
        std::tuple{kSlaveDefaultCheckCfgMode, "Check_Cfg_Mode_DPV1", slave.Check_Cfg_Mode_DPV1}})
    if ((lacked & bit) != 0)
      notes.push_back(": " + std::string(element) + " is missing; it is read as " + std::to_string(value) +
                      ", what the station's GSD file " + entry.FileName + " gives");
}

void GiveMissingCfgData(SlaveRecord& slave, const GsdLibraryEntry* entry, const std::vector<size_t>& numbers,
                        std::vector<std::string>& notes, bool otherKind) {
  for (const size_t number : numbers) {
    ModuleRecord& module = number == 0 ? slave.GlobalModule : slave.Modules[number - 1];
    const std::string head = (number == 0 ? std::string(", the station's own parameters")
                                          : ", " + SlotText(static_cast<int32_t>(number), module)) +
                             ": no CfgData element; ";
    module.CfgDataMissing = false;
    if (number == 0 || module.Name.empty()) {
      notes.push_back(head + "it is read as no configuration bytes, as " +
                      (number == 0 ? "the station's own parameters hold" : "a free slot holds"));
      continue;
    }
    const ModuleRecord* definition = entry == nullptr ? nullptr : ModuleDefinitionOf(*entry, module);
    if (definition == nullptr) {
      // Without its file the bytes wait for it: a save leaves them out, and
      // the file's installation gives them.
      module.CfgDataMissing = entry == nullptr;
      notes.push_back(head + "it is read as no configuration bytes: " +
                      (entry != nullptr ? entry->FileName + " defines no module \"" + Beginning(module.Name) + "\""
                       : otherKind      ? "the station's GSD file " + slave.GSDFileName + " describes a master module"
                                        : std::string("the station's GSD file is not installed")));
      continue;
    }
    module.CfgData = definition->CfgData;
    module.AnalyzeCfgData();
    notes.push_back(head + "it is read as " + ByteListText(module.CfgData) + ", those of the module \"" +
                    Beginning(module.Name) + "\" in " + entry->FileName);
  }
}

}  // namespace pb::projectfile
