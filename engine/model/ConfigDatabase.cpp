#include "model/ConfigDatabase.h"

#include <string>

#include "core/Crc32.h"
#include "gsd/GsdLibrary.h"
#include "model/BaudRates.h"
#include "model/BusTimes.h"
#include "model/ChecksumWait.h"
#include "model/DatabaseFile.h"
#include "model/GsdAccess.h"
#include "model/MasterGsdFile.h"
#include "model/MasterRecord.h"
#include "model/ModelEngine.h"
#include "model/ProjectRules.h"
#include "pbcore.h"

namespace pb {

namespace {

SlaveGsdValues GsdValuesOf(const GsdLibraryEntry& e) {
  SlaveGsdValues v;
  v.failSafe = e.FAIL_SAFE;
  v.dpv1DataTypes = e.DPV1_DATA_TYPES;
  v.dpv1Slave = e.DPV1_SLAVE;
  v.maxDiagDataLen = e.MAX_DIAG_DATA_LEN;
  v.c1ResponseTimeout = static_cast<uint16_t>(e.C1_RESPONSE_TIMEOUT);
  v.freezeModeSupported = (e.ModeFlags & kFreezeModeFlag) != 0;
  v.syncModeSupported = (e.ModeFlags & kSyncModeFlag) != 0;
  v.identNumber = e.IDENT_NUMBER;
  return v;
}

// Values as bytes for a CRC, each a 32-bit field, least significant byte first.
class ValueBytes {
 public:
  template <class T>
  ValueBytes& operator<<(T value) {
    const auto v = static_cast<uint32_t>(value);
    for (int shift = 0; shift < 32; shift += 8) bytes_.push_back(static_cast<char>((v >> shift) & 0xFF));
    return *this;
  }
  ValueBytes& Append(const std::vector<uint8_t>& bytes) {
    *this << bytes.size();
    bytes_.append(bytes.begin(), bytes.end());
    return *this;
  }
  uint32_t Crc() const { return Crc32(bytes_); }

 private:
  std::string bytes_;
};

// What the master's file gives the master record: the record of a master
// that holds nothing but what it takes from the file, as the download builds
// it. Values a master takes that the record does not carry (the memory
// sizes and type) reach no configuration the module compares.
uint32_t MasterFileShare(ModelEngine& engine, GsdLibraryEntry& entry) {
  ReadGsdDetails(engine, entry);
  MasterRecord probe;
  TakeMasterGsdValues(probe, entry, kAllMasterGsdValues);
  MasterParameterBlock block = probe.Block;
  TakeMasterFileTiming(&entry, block);
  return Crc32(block.ToWire());
}

// What a station's file gives what a download sends of it: the station's
// record as the download builds it (of the values the catalog step took
// into the station's record and those the download reads from the file as
// it stands) and the timing the bus times count of it at rate `baudCode`.
uint32_t StationFileShare(const SlaveDownloadRecord& record, const SlaveTiming& timing, uint32_t baudCode) {
  return (ValueBytes().Append(record.packed) << CountedStationDelay(timing, baudCode) << timing.minSlaveInterval).Crc();
}

// What the GSD file of a station of another master system on the bus gives
// what a download of this master system sends: the station delay its token
// time counts of it (ForEachStationOfTheBus).
uint32_t BusStationFileShare(uint32_t stationDelay) {
  return (ValueBytes() << stationDelay).Crc();
}

int32_t Refuse(ModelEngine& engine, std::string text) {
  engine.error.SetText(std::move(text));
  return PBCORE_ERR_GENERAL;
}

}  // namespace

// The records name GSD data of the master and of every slave; a project whose
// files are not all installed cannot be downloaded.
int32_t CheckGsdEntries(ModelEngine& engine, const MasterRecord& master) {
  if (FindMasterEntry(engine, master.GSDFileName) == nullptr)
    return Refuse(engine, MasterFileMissingText(engine, master.GSDFileName));
  for (const SlaveRecord& slave : master.Slaves)
    if (FindStationEntry(engine, slave.GSDFileName) == nullptr)
      return Refuse(engine, "station " + std::to_string(slave.Address) + ": " +
                                StationFileMissingText(engine, slave.GSDFileName));
  return 1;
}

void TakeMasterFileTiming(const GsdLibraryEntry* entry, MasterParameterBlock& working) {
  if (entry != nullptr && entry->MIN_POLL_TIMEOUT != 0)
    working.PollTimeout = static_cast<uint16_t>(entry->MIN_POLL_TIMEOUT * 10);
}

MasterParameterBlock PrepareWorkingBlock(ModelEngine& engine, bool fromOne) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  MasterParameterBlock working = master.Block;
  TakeMasterFileTiming(FindMasterEntry(engine, master.GSDFileName), working);
  if (fromOne) working.MinSlaveInterval = 1;
  for (const SlaveRecord& slave : master.Slaves) {
    const GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
    if (entry != nullptr && entry->MIN_SLAVE_INTERVALL > working.MinSlaveInterval)
      working.MinSlaveInterval = entry->MIN_SLAVE_INTERVALL;
  }
  return working;
}

int32_t BuildMasterRecord(ModelEngine& engine, MasterParameterBlock& working,
                          std::array<uint8_t, kMasterParameterBlockSize>& record) {
  const MasterRecord& master = engine.project.CurrentMasterRecord();
  const uint32_t code = working.BaudRate;
  if (!IsValidBaudCode(code)) return Refuse(engine, "invalid baud rate");
  ApplyProfileDefaults(master, working);
  // The bus times as they stand (what waits for a file, held): the count
  // changes nothing of the master.
  BusTimes times;
  const int32_t calc = CalcBusTimes(engine, master.Profile == kProfileUserDefined, times);
  if (calc < 0) return calc == PBCORE_ERR_ENGINE_EXCEPTION ? calc : Refuse(engine, "invalid baud rate");
  working.TTR = times.TTR;
  const int64_t controlTime =
      int64_t{times.TotalTtr} * BaudRateTable[code].watchdogFactor * 600 / int64_t{BitRateOfCode(code)};
  working.DataControlTime = static_cast<uint16_t>(controlTime & 0xFFFF);
  record = working.ToWire(master.Name);
  return 1;
}

int32_t BuildDownloadDatabase(ModelEngine& engine, DownloadDatabase& database, RecordsOf of,
                              std::optional<uint32_t> watchdogCount) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (master.Name.empty()) return Refuse(engine, "no Master");
  const bool standIn = of != RecordsOf::Download;
  if (!standIn && CheckGsdEntries(engine, master) < 0) return PBCORE_ERR_GENERAL;
  MasterParameterBlock working = PrepareWorkingBlock(engine, false);
  const int32_t built = BuildMasterRecord(engine, working, database.masterRecord);
  if (built < 0) return built;
  ConfigChecksum checksum(database.masterRecord);

  // The watchdog count of the bus times the master record was built of.
  uint32_t counted = 0;
  if (!master.Slaves.empty()) {
    const int32_t wd = GetWatchdogFactor(engine, counted);
    if (wd < 0) return wd == PBCORE_ERR_ENGINE_EXCEPTION ? wd : Refuse(engine, "invalid baud rate");
  }
  if (!standIn || !watchdogCount) watchdogCount = counted;
  database.watchdogCount = *watchdogCount;
  SlaveRecordContext context;
  context.wordAddressMode = working.WordAddr_Mode;
  context.minTsdr = working.MinTSDR;
  context.watchdogCount = *watchdogCount;
  context.pastTheRoom = of == RecordsOf::StandInPastTheRoom;
  database.pastTheRoom.clear();

  database.slaves.clear();
  database.fileShares.clear();
  database.fileShares.reserve(master.Slaves.size() + 1);
  database.shareFiles.clear();
  database.shareFiles.reserve(master.Slaves.size() + 1);
  if (GsdLibraryEntry* entry = FindMasterEntry(engine, master.GSDFileName))
    database.fileShares.emplace_back(MasterFileShare(engine, *entry));
  else
    database.fileShares.emplace_back();
  database.shareFiles.push_back(master.GSDFileName);
  int32_t k = 0;
  // The records go by station address; the slave array keeps its order.
  for (const size_t position : master.SlavesInAddressOrder()) {
    SlaveRecord& slave = master.Slaves[position];
    std::string why;
    // The stand-in takes a missing file's values as a fresh GSD entry has them.
    const GsdLibraryEntry* entry = FindStationEntry(engine, slave.GSDFileName);
    auto record = BuildSlaveRecord(slave, entry != nullptr ? GsdValuesOf(*entry) : SlaveGsdValues{}, context, why);
    if (!record) return Refuse(engine, why);
    if (!why.empty() && database.pastTheRoom.empty()) database.pastTheRoom = why;
    checksum.AddSlave(record->packed, static_cast<uint8_t>(slave.Address));
    const uint32_t rate = working.BaudRate;
    database.fileShares.push_back(
        entry != nullptr ? std::optional<uint32_t>(StationFileShare(*record, TimingOfStationFile(*entry, rate), rate))
                         : std::nullopt);
    database.shareFiles.push_back(slave.GSDFileName);
    if (!standIn) {
      slave.DownloadRecord.fill(0);
      std::copy(record->packed.begin(), record->packed.end(), slave.DownloadRecord.begin());
      if (engine.frame.link.kestraIdentify != nullptr) engine.frame.link.kestraIdentify(1, k, record->packed.data());
    }
    // The stand-in is wanted for its checksum alone.
    if (!standIn) database.slaves.emplace_back(static_cast<uint8_t>(slave.Address), std::move(*record));
    ++k;
  }
  // Under MultiMasterDP the token time counts the stations of every master
  // system on the bus: each one's file has its share too.
  ForEachStationOfTheBus(
      engine, static_cast<size_t>(engine.project.CurrentMaster),
      [&database](const SlaveRecord& station, std::optional<uint32_t> stationDelay) {
        database.fileShares.push_back(stationDelay ? std::optional<uint32_t>(BusStationFileShare(*stationDelay))
                                                   : std::nullopt);
        database.shareFiles.push_back(station.GSDFileName);
      });
  database.checksum = checksum.Value();
  return 1;
}

namespace {

// The current master's database into the file `ddbPath`: 1 or -1.
int32_t WriteCurrentDatabaseTo(ModelEngine& engine, const std::string& ddbPath) {
  DownloadDatabase database;
  const int32_t built = BuildDownloadDatabase(engine, database);
  if (built < 0) return built;
  if (!WriteFileReplacing(ddbPath, DatabaseFileContent(database))) return Refuse(engine, "Unable to write file");
  return 1;
}

}  // namespace

int32_t WriteCurrentDatabaseFile(ModelEngine& engine, const std::string& fileName) {
  return WriteCurrentDatabaseTo(engine, DatabaseFileName(fileName, engine.project.CurrentMasterRecord().PB_Name));
}

ConfigChecksumResult ComputeConfigChecksum(ModelEngine& engine, int32_t masterIndex) {
  ConfigChecksumResult out;
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) {
    out.result = Refuse(engine, "no Master");
    return out;
  }
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(masterIndex)];
  if (!master.Name.empty() && !ChecksumFilesInstalled(engine, master)) {
    // What the records take from a missing file waits for it: the checksum
    // the project file holds stands while the records are as they were.
    if (HeldChecksumStands(engine, static_cast<size_t>(masterIndex))) {
      out.result = 1;
      out.checksum = master.UINT32ChkSum;
      return out;
    }
    out.result = Refuse(engine, ChecksumWaitText(engine, static_cast<size_t>(masterIndex)));
    return out;
  }
  // A token time counted (by a change since the wait began) without a file
  // of the bus's other master systems is no time a download with every file
  // sends: the checksum waits for that file too.
  if (master.Wait.busTimes && master.Wait.busTimes->ttrFrom == HeldTtrFrom::ACount &&
      master.Profile == kProfileMultiMasterDp) {
    const auto& masters = engine.project.Masters;
    for (size_t i = 0; i < masters.size(); ++i) {
      if (static_cast<int32_t>(i) == masterIndex || !masters[i].IsUsed() || CheckGsdEntries(engine, masters[i]) >= 0)
        continue;
      out.result = Refuse(engine,
                          "the configuration checksum cannot be told without the GSD files: the bus times "
                          "count the stations of " +
                              MasterSystemText(i) + ": " + engine.error.Snapshot().lastErrorText);
      return out;
    }
  }
  const int32_t cursor = engine.project.CurrentMaster;
  engine.project.CurrentMaster = masterIndex;
  DownloadDatabase database;
  out.result = BuildDownloadDatabase(engine, database);
  engine.project.CurrentMaster = cursor;
  if (out.result >= 0) {
    out.result = 1;
    out.checksum = database.checksum;
    out.fileShares = std::move(database.fileShares);
    out.watchdogCount = database.watchdogCount;
  }
  return out;
}

namespace {

// The records of master slot `slot` built as `of` says into `database`, the
// cursor and the last error text left as they were: BuildDownloadDatabase's
// answer, with the text it refused with in `why` where it did.
int32_t BuildStandInOf(ModelEngine& engine, size_t slot, RecordsOf of, DownloadDatabase& database,
                       std::string* why = nullptr, std::optional<uint32_t> watchdogCount = std::nullopt) {
  const int32_t cursor = engine.project.CurrentMaster;
  const uint64_t serial = engine.error.TextSerial();
  const std::string error = engine.error.Snapshot().lastErrorText;
  engine.project.CurrentMaster = static_cast<int32_t>(slot);
  const int32_t built = BuildDownloadDatabase(engine, database, of, watchdogCount);
  engine.project.CurrentMaster = cursor;
  if (engine.error.TextSerial() != serial) {
    if (built < 0 && why != nullptr) *why = engine.error.Snapshot().lastErrorText;
    engine.error.SetText(error);
  }
  return built;
}

}  // namespace

std::optional<DownloadDatabase> BuildRecordsStandIn(ModelEngine& engine, size_t slot,
                                                    std::optional<uint32_t> watchdogCount) {
  DownloadDatabase database;
  if (BuildStandInOf(engine, slot, RecordsOf::StandIn, database, nullptr, watchdogCount) < 0) return std::nullopt;
  return database;
}

std::string RecordsStandInRefusal(ModelEngine& engine, size_t slot) {
  DownloadDatabase database;
  std::string why;
  BuildStandInOf(engine, slot, RecordsOf::StandIn, database, &why);
  return why;
}

std::optional<uint32_t> RecordsStandInCrc(ModelEngine& engine, size_t slot) {
  DownloadDatabase database;
  if (BuildStandInOf(engine, slot, RecordsOf::StandInPastTheRoom, database) < 0) return std::nullopt;
  return database.checksum;
}

std::vector<std::optional<uint32_t>> GsdFileShares(ModelEngine& engine, size_t slot) {
  std::optional<DownloadDatabase> database = BuildRecordsStandIn(engine, slot);
  if (!database) return {};
  return std::move(database->fileShares);
}

int32_t WriteDatabaseFile(ModelEngine& engine, int32_t masterIndex, const std::string& projectPath) {
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) return Refuse(engine, "no Master");
  return WriteDatabaseFileAs(
      engine, masterIndex,
      DatabaseFileName(projectPath, engine.project.Masters[static_cast<size_t>(masterIndex)].PB_Name));
}

int32_t BuildDatabaseFileContent(ModelEngine& engine, int32_t masterIndex, std::string& content) {
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) return Refuse(engine, "no Master");
  const int32_t cursor = engine.project.CurrentMaster;
  engine.project.CurrentMaster = masterIndex;
  DownloadDatabase database;
  const int32_t built = BuildDownloadDatabase(engine, database);
  engine.project.CurrentMaster = cursor;
  if (built < 0) return built;
  content = DatabaseFileContent(database);
  return 1;
}

int32_t WriteDatabaseFileAs(ModelEngine& engine, int32_t masterIndex, const std::string& ddbPath) {
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) return Refuse(engine, "no Master");
  const int32_t cursor = engine.project.CurrentMaster;
  engine.project.CurrentMaster = masterIndex;
  const int32_t result = WriteCurrentDatabaseTo(engine, ddbPath);
  engine.project.CurrentMaster = cursor;
  return result;
}

}  // namespace pb
