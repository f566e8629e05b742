// One master system: the master station, its bus parameters, memory layout and slaves.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/DprOccupancyMap.h"
#include "model/GsdWaits.h"
#include "model/MasterGsdValues.h"
#include "model/MasterParameterBlock.h"
#include "model/SlaveRecord.h"

namespace pb {

struct GsdState;

inline constexpr int kBaudRateCodeCount = 12;

enum BusProfile : uint32_t {
  kProfileSingleMaster = 0,
  kProfileDpFmsMaster = 1,
  kProfileMultiMasterDp = 2,
  kProfileUserDefined = 3,
};

// What a master system's UINT32ChkSum was counted from, as the project file
// gave it (the load weighs it against the records and the GSD files
// installed) or as a catalog change found it with every file there.
struct ChecksumBasis {
  // The source (the CRC of the master system's element as the save that
  // vouched for the checksum wrote it): a save that writes the checksum back
  // as read writes it back where it is the CRC of what it wrote.
  std::optional<uint32_t> source;
  // What the GSD files gave the records when the checksum was counted
  // (GsdFileShares: the master's file, then each station's in address
  // order, then under MultiMasterDP those of the bus's other master
  // systems); empty where nothing says.
  std::vector<uint32_t> gsdShares;
  // Whether gsdShares are what an earlier version wrote: a narrower count of
  // a few of the files' values, which vouches for nothing; a save that
  // writes the checksum back as read writes them back as they were.
  bool sharesOfEarlierVersion = false;
  // Whether gsdShares are the master system's own files' alone where this
  // version counts those of the bus's other master systems' stations too
  // (MultiMasterDP): the layout of the version before, which counted its
  // own. They are the start of what this version counts; a share beyond
  // them is not known, so the checksum stands only while every file beyond
  // them is missing (a missing file's share is not counted). No save writes
  // it: the load tells it again from the list it reads against the bus it
  // reads, and a save writes the list back as read or this version's whole.
  bool sharesOfOwnFilesOnly = false;
  // The watchdog count the stations' records held when the checksum was
  // counted (the bus times then: a count of them at the load, the master's
  // file missing, may give others). A revised station file whose timing
  // moves the bus times reaches every station's record through it: what
  // the shares differ in beyond it is the files' own. None where not known
  // (the user-defined profile's watchdog is the user's) or without
  // stations. No save writes it: the load tells it of the bus times the
  // file holds (mRecord_TTR, mRecord_Delta_TTR).
  std::optional<uint32_t> watchdogCountAsCounted;
  // The checksum as the project file spelled it where it spelled it
  // otherwise than a save does ("2341304139", which a save writes
  // "-1953663157"), and the value so spelled: a save that writes that
  // checksum writes it back so.
  std::string spelling;
  uint32_t spelledValue = 0;
  bool operator==(const ChecksumBasis&) const = default;
};

class MasterRecord {
 public:
  std::string Name;
  std::string Model_Name;
  std::string PB_Name;  // bus title, unique among used slots
  // Working references, set only while the project is written.
  std::string WorkProjectPath;
  const GsdState* WorkGsdLibrary = nullptr;
  std::string GSDFileName;
  uint32_t Profile = kProfileSingleMaster;
  MasterParameterBlock Block;
  std::string Comment;
  uint32_t UINT32ChkSum = 0;  // configuration checksum of the last save; never copied
  // What UINT32ChkSum was counted from, as the project file says it or a
  // catalog change found it; never copied.
  ChecksumBasis Basis;
  uint32_t Dual_Port_Ram_Type = 0;
  uint32_t Adressing_Offset_Inp = 0;
  uint32_t Adressing_Offset_Outp = 0;
  uint32_t Adressing_Size_Inp = 0;
  uint32_t Adressing_Size_Outp = 0;
  uint32_t OtherMastersTime = 0;  // token-holding time of the other masters, bit times
  // Whether OtherMastersTime counted a station whose GSD file is missing.
  bool OthersTimingMissing = false;
  uint32_t BusHSA = 0;          // highest station address of the whole multi-master bus
  uint32_t StoredWatchdog = 0;  // the user-defined profile's watchdog
  DprOccupancyMap InputMap;
  DprOccupancyMap OutputMap;
  std::vector<SlaveRecord> Slaves;
  int32_t SerialNumber = -1;
  int32_t SNRValid = -1;
  int32_t lPathId = 0;
  uint8_t HotStandby = 0;
  std::array<uint32_t, kBaudRateCodeCount> HsbyFactors{};  // by baud-rate code
  int32_t HotStandbySwitchoverTime = -1;
  // What the project file lacked while the master's GSD file was not
  // installed, and the file gives once it is: the values it owns (bits of
  // MasterGsdValue) and, for an empty Name without a model name, the name,
  // read as "Master" until then. Until then a save writes them as the file
  // did: the elements left out, the name empty.
  uint32_t GsdValuesMissing = 0;
  bool NameMissing = false;
  // A user-defined watchdog the project file lacked: the load counts it from
  // the bus times, as Recalculate does, since nothing counts it later.
  bool WatchdogMissing = false;
  // The values of the master's file as the project file held them, where
  // the load took other values of the file in their place: what the load
  // weighs the checksum's source against, until it has. Never copied.
  std::unique_ptr<MasterGsdValuesHeld> GsdValuesAsRead;
  // What the master system waits for while GSD files it counts with are
  // missing (GsdWaits.h). The records' stand-in goes with the checksum: the
  // copy keeps its own.
  GsdWait Wait;

  MasterRecord();
  MasterRecord(const MasterRecord& other);
  MasterRecord& operator=(const MasterRecord& other);
  // A move hands the record itself over, its checksum included: a load moves
  // what it read into the slot.
  MasterRecord(MasterRecord&& other) noexcept = default;
  MasterRecord& operator=(MasterRecord&& other) noexcept = default;

  // Empties the slot: texts, block defaults (station 255), maps, slaves, path and
  // hot-standby values. Model_Name, the offsets and the stored watchdog stay.
  void Initialise();

  bool IsUsed() const { return Block.StationAddress != kUnusedStationAddress; }

  // The highest station address on this master system (at least 2).
  uint8_t GetHighestAddress() const;

  // The positions of the slaves in ascending order of station address (a
  // stable order that names every slave once). The file and the download take
  // the slaves in this order; the slave array itself keeps its order, so that
  // the positions the cursor and the walks hold go on naming their slaves.
  std::vector<size_t> SlavesInAddressOrder() const;

  // Position of the slave with this station address, or -1.
  int32_t FindSlaveByAddress(uint32_t address) const;

  // What a change may alter of the master itself, kept and put back: every
  // field a copy carries but the slaves, and the memory maps only with
  // `maps` (a change that moves no module leaves them as they are).
  void CopyHeadFrom(const MasterRecord& other, bool maps);
  void SwapHead(MasterRecord& other, bool maps);

 private:
  void CopyFrom(const MasterRecord& other);
};

}  // namespace pb
