#include "online/Download.h"

#include <cstdio>
#include <exception>
#include <fstream>

#include "core/Engine.h"
#include "model/BaudRates.h"
#include "model/BusParameterTables.h"
#include "model/BusTimes.h"
#include "online/DatabaseFile.h"
#include "online/HostLink.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/ModulePath.h"

namespace pb::online {

namespace {

const GsdLibraryEntry* FindEntry(const Engine& engine, const std::string& fileName) {
  const int32_t index = engine.gsd.FindGsdLibraryEntry(fileName);
  if (index < 0 || static_cast<size_t>(index) >= engine.gsd.GsdLibrary.size()) return nullptr;
  return &engine.gsd.GsdLibrary[static_cast<size_t>(index)];
}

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

int32_t Refuse(Engine& engine, std::string text) {
  engine.error.SetText(std::move(text));
  return PBCORE_ERR_GENERAL;
}

// The records name GSD data of the master and of every slave; a project whose
// files are not all installed cannot be downloaded.
int32_t CheckGsdEntries(Engine& engine, const MasterRecord& master) {
  if (FindEntry(engine, master.GSDFileName) == nullptr) return Refuse(engine, "GSD entry not found");
  for (const SlaveRecord& slave : master.Slaves)
    if (FindEntry(engine, slave.GSDFileName) == nullptr) return Refuse(engine, "GSD entry not found");
  return 1;
}

// The download's own failure: DownloadResult carries it to the program.
int32_t FailDownload(Engine& engine, int32_t code) {
  engine.online.downloadResult = code;
  return code;
}

int32_t SendDatabase(Engine& engine, const DownloadDatabase& database) {
  MailboxMessage answer;
  if (ExchangeOrFail(engine, MasterRecordMail(database.masterRecord), "19: FB_APPL_MASTER_RECORD_DOWNLOAD \n",
                     AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  for (const auto& [address, record] : database.slaves) {
    for (const MailboxMessage& frame : SlaveRecordFrames(address, record.packed))
      if (ExchangeOrFail(engine, frame, "21: FB_APPL_SLAVE_RECORD_DOWNLOAD \n", AnswerBy::Receive, answer) != 0)
        return PBCORE_ERR_COMMUNICATION;
    --engine.online.remainingSteps;
  }
  MailboxMessage end = MakeRequest(kFamilyFieldbus, kCmdEndDatabaseDownload);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08X", database.checksum);
  std::copy_n(hex, 9, end.abyData.begin());  // the 8 digits and a 0 byte
  end.iDataSize = 8;
  if (ExchangeOrFail(engine, end, "22: FB_APPL_END_DATABASE_DOWNLOAD\n", AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  return 0;
}

int32_t RunDownload(Engine& engine) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (master.Name.empty()) return FailDownload(engine, Refuse(engine, "no Master"));
  if (CheckGsdEntries(engine, master) < 0) return FailDownload(engine, PBCORE_ERR_GENERAL);

  OpenCommLog(engine);
  // With a hosting program the host downloads; its outcome is ours.
  if (engine.frame.hostWindow != 0) return HostHandOver(engine);
  if (RunStartSequence(engine) < 0) return FailDownload(engine, PBCORE_ERR_COMMUNICATION);

  DownloadDatabase database;
  if (BuildDownloadDatabase(engine, database) < 0) return FailDownload(engine, PBCORE_ERR_GENERAL);
  if (SendDatabase(engine, database) < 0) return FailDownload(engine, PBCORE_ERR_COMMUNICATION);
  ClosePath(engine);
  engine.online.remainingSteps = 0;
  return 1;
}

}  // namespace

MasterParameterBlock PrepareWorkingBlock(Engine& engine, bool fromOne) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  MasterParameterBlock working = master.Block;
  if (const GsdLibraryEntry* entry = FindEntry(engine, master.GSDFileName); entry && entry->MIN_POLL_TIMEOUT != 0)
    working.PollTimeout = static_cast<uint16_t>(entry->MIN_POLL_TIMEOUT * 10);
  if (fromOne) working.MinSlaveInterval = 1;
  for (const SlaveRecord& slave : master.Slaves) {
    const GsdLibraryEntry* entry = FindEntry(engine, slave.GSDFileName);
    if (entry != nullptr && entry->MIN_SLAVE_INTERVALL > working.MinSlaveInterval) {
      working.MinSlaveInterval = entry->MIN_SLAVE_INTERVALL;
      master.Block.MinSlaveInterval = entry->MIN_SLAVE_INTERVALL;
    }
  }
  return working;
}

int32_t BuildMasterRecord(Engine& engine, MasterParameterBlock working,
                          std::array<uint8_t, kMasterParameterBlockSize>& record) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  const uint32_t code = working.BaudRate;
  if (!IsValidBaudCode(code)) return Refuse(engine, "invalid baud rate");
  switch (master.Profile) {
    case kProfileSingleMaster:
      ApplyTimingRow(working, SingleMasterBusParameters[code]);
      working.HSA = master.GetHighestAddress();
      break;
    case kProfileDpFmsMaster:
      ApplyTimingRow(working, DPFMSMasterBusParameters[code]);
      break;
    case kProfileMultiMasterDp:
      ApplyTimingRow(working, SingleMasterBusParameters[code]);
      break;
    default:
      break;
  }
  BusTimes times;
  const int32_t calc = CalcBusTimes(engine, master.Profile == kProfileUserDefined, times);
  if (calc < 0) return calc == PBCORE_ERR_ENGINE_EXCEPTION ? calc : Refuse(engine, "invalid baud rate");
  working.TTR = times.TTR;
  const int64_t controlTime =
      int64_t{times.TotalTtr} * BaudRateTable[code].watchdogFactor * 600 / int64_t{BitRateOfCode(code)};
  working.DataControlTime = static_cast<uint16_t>(controlTime & 0xFFFF);
  master.Block = working;
  record = working.ToWire(master.Name);
  return 1;
}

int32_t BuildDownloadDatabase(Engine& engine, DownloadDatabase& database) {
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (master.Name.empty()) {
    engine.online.downloadResult = PBCORE_ERR_GENERAL;
    return Refuse(engine, "no Master");
  }
  if (CheckGsdEntries(engine, master) < 0) return PBCORE_ERR_GENERAL;
  const MasterParameterBlock working = PrepareWorkingBlock(engine, false);
  const int32_t built = BuildMasterRecord(engine, working, database.masterRecord);
  if (built < 0) return built;
  ConfigChecksum checksum(database.masterRecord);

  master.SortSlavesByAddress();
  uint32_t watchdogCount = 0;
  if (!master.Slaves.empty()) {
    // The watchdog count runs the bus times once more; the master keeps the
    // block that was sent, so that the next run starts from the same values.
    const MasterParameterBlock sent = master.Block;
    const int32_t wd = GetWatchdogFactor(engine, watchdogCount);
    master.Block = sent;
    if (wd < 0) return wd == PBCORE_ERR_ENGINE_EXCEPTION ? wd : Refuse(engine, "invalid baud rate");
  }
  SlaveRecordContext context;
  context.wordAddressMode = master.Block.WordAddr_Mode;
  context.minTsdr = master.Block.MinTSDR;
  context.watchdogCount = watchdogCount;

  database.slaves.clear();
  int32_t k = 0;
  for (SlaveRecord& slave : master.Slaves) {
    slave.DownloadRecord.fill(0);
    std::string why;
    auto record = BuildSlaveRecord(slave, GsdValuesOf(*FindEntry(engine, slave.GSDFileName)), context, why);
    if (!record) return Refuse(engine, why);
    std::copy(record->packed.begin(), record->packed.end(), slave.DownloadRecord.begin());
    checksum.AddSlave(record->packed, static_cast<uint8_t>(slave.Address));
    if (engine.frame.link.kestraIdentify != nullptr) engine.frame.link.kestraIdentify(1, k, record->packed.data());
    database.slaves.emplace_back(static_cast<uint8_t>(slave.Address), std::move(*record));
    ++k;
  }
  database.checksum = checksum.Value();
  return 1;
}

int32_t RunStartSequence(Engine& engine) {
  MailboxMessage answer;
  const MailboxMessage mode = MemoryReadRequest(kCmdReadFbOut, 0x30, 1);
  if (ExchangeOrFail(engine, mode, "14: GET SLAVE DIAG AREA\r\n", AnswerBy::Response, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;

  const uint8_t state = answer.abyData[0];
  if (state == kModeByteOperate || state == kModeByteClear) {
    const MailboxMessage stop = OperationModeRequest(kModeRequestStop);
    switch (Exchange(engine, stop, "15: FB_APPL_SET_OPERATION_MODE = STOP\n", AnswerBy::Receive, answer)) {
      case ExchangeOutcome::Failed:
        return PBCORE_ERR_COMMUNICATION;
      case ExchangeOutcome::FaultAnswer:
        // A module still busy with its start takes the stop all the same.
        if (answer.IsRefusal(kRefusalBusy)) {
          LogMail(engine, answer, "16: QVS Response Fault :\n");
          break;
        }
        if (answer.IsRefusal(kRefusalOperation)) {
          engine.error.SetExtErrorCode(2);
          engine.error.SetCommLogWritten(1);
        }
        return HandleFaultAnswer(engine, answer);
      case ExchangeOutcome::Answered:
        break;
    }
  }
  engine.online.clock->SleepMs(100);

  const MailboxMessage start = MakeRequest(kFamilyFieldbus, kCmdStartDatabaseDownload);
  switch (Exchange(engine, start, "17: FB_APPL_START_DATABASE_DOWNLOAD\n", AnswerBy::Receive, answer)) {
    case ExchangeOutcome::Failed:
      return PBCORE_ERR_COMMUNICATION;
    case ExchangeOutcome::FaultAnswer:
      if (answer.IsRefusal(kRefusalDatabaseDownload)) {
        engine.error.SetExtErrorCode(2);
        engine.error.SetCommLogWritten(1);
      }
      return HandleFaultAnswer(engine, answer);
    case ExchangeOutcome::Answered:
      break;
  }
  if (ExchangeOrFail(engine, MakeRequest(kFamilyFieldbus, kCmdDeleteDatabase), "18: FB_APPL_DELETE_DATABASE\n",
                     AnswerBy::Receive, answer) != 0)
    return PBCORE_ERR_COMMUNICATION;
  --engine.online.remainingSteps;
  return 0;
}

int32_t DownloadThread(Engine& engine, DownloadMode mode, const std::string& fileName) {
  switch (mode) {
    case DownloadMode::Checksum: {
      DownloadDatabase database;
      const int32_t built = BuildDownloadDatabase(engine, database);
      return built < 0 ? built : static_cast<int32_t>(database.checksum);
    }
    case DownloadMode::Download:
      return RunDownload(engine);
    case DownloadMode::DatabaseFile: {
      DownloadDatabase database;
      const int32_t built = BuildDownloadDatabase(engine, database);
      if (built < 0) return built;
      const std::string name = DatabaseFileName(fileName, engine.project.CurrentMasterRecord().PB_Name);
      if (!WriteFileReplacing(name, DatabaseFileContent(database))) return Refuse(engine, "Unable to write file");
      return 1;
    }
  }
  return PBCORE_ERR_GENERAL;
}

ConfigChecksumResult ComputeConfigChecksum(Engine& engine, int32_t masterIndex) {
  ConfigChecksumResult out;
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) {
    out.result = Refuse(engine, "no Master");
    return out;
  }
  const int32_t cursor = engine.project.CurrentMaster;
  engine.project.CurrentMaster = masterIndex;
  DownloadDatabase database;
  out.result = BuildDownloadDatabase(engine, database);
  engine.project.CurrentMaster = cursor;
  if (out.result >= 0) {
    out.result = 1;
    out.checksum = database.checksum;
  }
  return out;
}

int32_t WriteDatabaseFile(Engine& engine, int32_t masterIndex, const std::string& projectPath) {
  if (masterIndex < 0 || masterIndex >= kMasterSlotCount) return Refuse(engine, "no Master");
  const int32_t cursor = engine.project.CurrentMaster;
  engine.project.CurrentMaster = masterIndex;
  const int32_t result = DownloadThread(engine, DownloadMode::DatabaseFile, projectPath);
  engine.project.CurrentMaster = cursor;
  return result;
}

void JoinDownloadThread(Engine& engine) {
  if (engine.online.downloadThread.joinable()) engine.online.downloadThread.join();
}

int32_t StartDownload(Engine& engine, int32_t masterNo) {
  OnlineState& online = engine.online;
  if (online.downloadRunning) return Refuse(engine, "a download is running");
  JoinDownloadThread(engine);
  engine.error.SetExtErrorCode(0);
  engine.error.SetCommLogWritten(0);
  if (masterNo < 1 || masterNo > kMasterSlotCount) return PBCORE_ERR_MASTER_NUMBER;
  engine.project.CurrentMaster = masterNo - 1;
  const int32_t steps = static_cast<int32_t>(engine.project.CurrentMasterRecord().Slaves.size()) + 2;
  online.downloadResult = 0;
  online.remainingSteps = steps;
  if (online.openPath.load() == nullptr) {
    const int32_t opened = OpenModulePath(engine);
    if (opened < 0) return opened;
  }
  LinkPathName(engine, online.openPath.load());

  online.downloadRunning = true;
  online.downloadThread = std::thread([&engine] {
    try {
      RunDownload(engine);
    } catch (const std::exception& e) {
      engine.error.SetText(std::string("download : exception : ") + e.what());
      engine.online.downloadResult = PBCORE_ERR_ENGINE_EXCEPTION;
    } catch (...) {
      engine.online.downloadResult = PBCORE_ERR_ENGINE_EXCEPTION;
    }
    engine.online.downloadRunning = false;
  });
  return steps;
}

int32_t GetDownloadProgress(Engine& engine, int32_t& remainingSteps) {
  engine.online.clock->SleepMs(10);
  remainingSteps = engine.online.remainingSteps;
  const int32_t result = engine.online.downloadResult;
  // Once the outcome is known the thread is at its end: join it, so that the
  // program's next call (closing the path after a failure) finds no download.
  if (!engine.online.downloadRunning || result < 0 || remainingSteps == 0) JoinDownloadThread(engine);
  return result;
}

}  // namespace pb::online
