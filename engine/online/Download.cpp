#include "online/Download.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <memory>

#include "model/MasterSystems.h"
#include "online/HostLink.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/ModulePath.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

int32_t Refuse(OnlineEngine& engine, std::string text) {
  engine.error.SetText(std::move(text));
  return PBCORE_ERR_GENERAL;
}

// The download's own failure: DownloadResult carries it to the program.
int32_t FailDownload(OnlineEngine& engine, int32_t code) {
  engine.online.downloadResult = code;
  return code;
}

int32_t SendDatabase(OnlineEngine& engine, const DownloadDatabase& database) {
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

// What a download sends, made from the project on the caller's thread, so that
// the download thread works on this alone and never touches the project while
// the caller goes on.
struct PreparedDownload {
  int32_t refused = 0;    // -1: no master, or a GSD file not installed (the text is set)
  bool handOver = false;  // a hosting program downloads
  int32_t built = 0;      // BuildDownloadDatabase's result
  DownloadDatabase database;
  // The bus times of the build set the mail time-outs; they apply from the
  // database on, as when the thread built it after the start sequence.
  uint16_t sendTimeout = 0;
  uint16_t receiveTimeout = 0;
};

PreparedDownload PrepareDownload(OnlineEngine& engine) {
  PreparedDownload prepared;
  MasterRecord& master = engine.project.CurrentMasterRecord();
  if (master.Name.empty()) {
    prepared.refused = Refuse(engine, "no Master");
    return prepared;
  }
  if (CheckGsdEntries(engine, master) < 0) {
    prepared.refused = PBCORE_ERR_GENERAL;
    return prepared;
  }
  OpenCommLog(engine);
  // With a hosting program the host downloads; its outcome is ours.
  prepared.handOver = engine.frame.hostWindow != 0;
  if (!prepared.handOver) {
    MailboxTimeoutState& timeouts = engine.project.mailboxTimeouts;
    const uint16_t send = timeouts.SendTimeout;
    const uint16_t receive = timeouts.ReceiveTimeout;
    prepared.built = BuildDownloadDatabase(engine, prepared.database);
    prepared.sendTimeout = timeouts.SendTimeout;
    prepared.receiveTimeout = timeouts.ReceiveTimeout;
    timeouts.SendTimeout = send;
    timeouts.ReceiveTimeout = receive;
  }
  return prepared;
}

int32_t RunPreparedDownload(OnlineEngine& engine, const PreparedDownload& prepared) {
  if (prepared.refused < 0) return FailDownload(engine, prepared.refused);
  if (prepared.handOver) return HostHandOver(engine);
  if (RunStartSequence(engine) < 0) return FailDownload(engine, PBCORE_ERR_COMMUNICATION);
  if (prepared.built < 0) return FailDownload(engine, PBCORE_ERR_GENERAL);
  engine.project.mailboxTimeouts.SendTimeout = prepared.sendTimeout;
  engine.project.mailboxTimeouts.ReceiveTimeout = prepared.receiveTimeout;
  if (SendDatabase(engine, prepared.database) < 0) return FailDownload(engine, PBCORE_ERR_COMMUNICATION);
  ClosePath(engine);
  engine.online.remainingSteps = 0;
  return 1;
}

int32_t RunDownload(OnlineEngine& engine) {
  return RunPreparedDownload(engine, PrepareDownload(engine));
}

}  // namespace

int32_t RunStartSequence(OnlineEngine& engine) {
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

int32_t DownloadThread(OnlineEngine& engine, DownloadMode mode, const std::string& fileName) {
  switch (mode) {
    case DownloadMode::Checksum: {
      if (engine.project.CurrentMasterRecord().Name.empty()) engine.online.downloadResult = PBCORE_ERR_GENERAL;
      DownloadDatabase database;
      const int32_t built = BuildDownloadDatabase(engine, database);
      return built < 0 ? built : static_cast<int32_t>(database.checksum);
    }
    case DownloadMode::Download:
      return RunDownload(engine);
    case DownloadMode::DatabaseFile:
      return WriteCurrentDatabaseFile(engine, fileName);
  }
  return PBCORE_ERR_GENERAL;
}

void JoinDownloadThread(OnlineEngine& engine) {
  if (engine.online.downloadThread.joinable()) engine.online.downloadThread.join();
}

int32_t StartDownload(OnlineEngine& engine, int32_t masterNo) {
  OnlineState& online = engine.online;
  if (online.downloadRunning) return Refuse(engine, "a download is running");
  JoinDownloadThread(engine);
  // What the program shows after a failed download is this download's reason only.
  engine.error.SetText("");
  engine.error.SetExtErrorCode(0);
  engine.error.SetCommLogWritten(0);
  if (masterNo < 1 || masterNo > kMasterSlotCount) return PBCORE_ERR_MASTER_NUMBER;
  SelectMaster(engine, masterNo);
  const int32_t steps = static_cast<int32_t>(engine.project.CurrentMasterRecord().Slaves.size()) + 2;
  online.downloadResult = 0;
  online.remainingSteps = steps;
  // Only over a path opened for this master system: another's leads to
  // another module, and is closed for this one's own.
  if (!PathServesCurrentMaster(engine)) {
    const int32_t opened = OpenModulePath(engine);
    if (opened < 0) return opened;
    // The path selection dialog lets the caller's own events call the engine
    // meanwhile; what they selected does not change which master is downloaded.
    SelectMaster(engine, masterNo);
  }
  LinkPathName(engine, online.openPath.load());

  auto prepared = std::make_shared<const PreparedDownload>(PrepareDownload(engine));
  // The thread's mails are this master system's, over the path opened for
  // its record as it stands now, whatever the caller selects meanwhile.
  const PathOwner sendingFor = OwnerFor(engine, masterNo);
  online.downloadRunning = true;
  if (online.threadStarting != nullptr) online.threadStarting();
  online.downloadThread = std::thread([&engine, prepared, sendingFor] {
    const SendingFor sending(sendingFor);
    try {
      RunPreparedDownload(engine, *prepared);
    } catch (const MailRefused&) {
      // The path was taken from the download (the gate's text names whose
      // it is now): it ends there, as on a path that failed.
      engine.online.downloadResult = PBCORE_ERR_NO_PATH;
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

int32_t GetDownloadProgress(OnlineEngine& engine, int32_t& remainingSteps) {
  engine.online.clock->SleepMs(10);
  remainingSteps = engine.online.remainingSteps;
  const int32_t result = engine.online.downloadResult;
  // Once the outcome is known the thread is at its end: join it, so that the
  // program's next call (closing the path after a failure) finds no download.
  if (!engine.online.downloadRunning || result < 0 || remainingSteps == 0) JoinDownloadThread(engine);
  return result;
}

}  // namespace pb::online
