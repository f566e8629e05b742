/*
 * Answers fieldbus mails by looking up the command code in a map and running the handler found
 * there, which pushes one answer or one refusal. The handlers work together through state.run: a
 * download is opened, filled with the master record and then the slave records, and closed by an
 * end mail. Closing it clears the start-up flags, so the module has to go through its
 * initialisation again before the bus can be set to operate.
 */
#include "FieldbusCommands.h"

#include <algorithm>
#include <cstring>

#include "SimMail.h"

namespace sim {

namespace {

constexpr uint16_t kModeRequestStop = 0x4000;
constexpr uint16_t kModeRequestOperate = 0xC000;
constexpr uint16_t kMasterRecordSize = 96;
constexpr uint16_t kChecksumDigits = 8;

void Refuse(const QvsMailbox& request, uint16_t reason, std::vector<QvsMailbox>& answers) {
  answers.push_back(RefusalOf(request, reason));
}

// Accepted only while initStep is 1, that is after START_INIT and before FERRIX_INIT moves the
// step to 2. END_INIT is refused until the flag set here is true.
void FbInit(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  if (state.run.initStep != 1) return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  if (Get(request, kDataSize) != 6) return Refuse(request, kRefuseDataSize, answers);
  state.run.fieldbusInitialised = true;
  answers.push_back(AnswerTo(request));
}

void SetOperationMode(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  ModuleRunState& run = state.run;
  // Refuses without counting down. Only the master diagnosis lowers the counter request by
  // request, so a caller has to poll that until the busy spell is over, or finish the
  // initialisation, which sets it to zero.
  if (run.busyAnswers > 0) return Refuse(request, FieldbusCommands::kRefuseBusy, answers);
  uint8_t& mode = state.memory.At(Area::Fieldbus, kFieldbusOperationMode);
  switch (Extended(request, 0)) {
    case kModeRequestStop:
      mode = kModeStop;
      break;
    case kModeRequestOperate:
      // Only a started module with a whole database can run the bus.
      if (!run.initialised || !run.database.complete)
        return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
      mode = kModeOperate;
      break;
    default:
      return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  }
  answers.push_back(AnswerTo(request));
}

void GetMasterDiag(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  // Each refusal uses up one busy answer: after a restart sets the counter to 3, three requests
  // are refused and the fourth gets the diagnosis.
  if (state.run.busyAnswers > 0) {
    --state.run.busyAnswers;
    return Refuse(request, FieldbusCommands::kRefuseBusy, answers);
  }
  QvsMailbox answer = AnswerTo(request);
  // The answer's three bytes are the address asked for, the current operation mode and whether the
  // module is initialised.
  Data(answer)[0] = static_cast<uint8_t>(Extended(request, 0) >> 8);
  Data(answer)[1] = state.memory.At(Area::Fieldbus, kFieldbusOperationMode);
  Data(answer)[2] = state.run.initialised ? 1 : 0;
  Set(answer, kDataSize, 3);
  answers.push_back(answer);
}

void StartDatabaseDownload(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const uint8_t mode = state.memory.At(Area::Fieldbus, kFieldbusOperationMode);
  // A running bus keeps its database.
  if (mode == kModeOperate || mode == kModeClear)
    return Refuse(request, FieldbusCommands::kRefuseDatabaseDownload, answers);
  state.run.downloading = true;
  // Drops a slave record left half received. No later frame can continue it, because a frame count
  // of 0 never passes the checks in SlaveRecordDownload; the next record has to begin with frame
  // 1. The stored database itself stays until it is deleted or overwritten.
  state.run.pendingFrames = 0;
  answers.push_back(AnswerTo(request));
}

void DeleteDatabase(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  if (!state.run.downloading) return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  // Also resets the complete flag, so operate mode and GetDatabaseInfo are refused until the next
  // end mail. A master record sent before this is gone too and must be sent again before any slave
  // record.
  state.run.database = ModuleDatabase{};
  answers.push_back(AnswerTo(request));
}

void MasterRecordDownload(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  if (!state.run.downloading) return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  if (Get(request, kDataSize) != kMasterRecordSize) return Refuse(request, kRefuseDataSize, answers);
  state.run.database.masterRecord.assign(Data(request), Data(request) + kMasterRecordSize);
  answers.push_back(AnswerTo(request));
}

// Frames of one slave record: aiExtended[0] = station address x 256 + frame
// number (from 1), aiExtended[1] = frame count x 256.
void SlaveRecordDownload(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  // For example, a 300-byte record for station 5 takes two frames: the first has 0x0501 and 0x0200
  // in its extended words and 256 bytes of data, the second has 0x0502 and 0x0200 and the
  // remaining 44 bytes.
  ModuleRunState& run = state.run;
  const uint16_t size = Get(request, kDataSize);
  const uint8_t address = static_cast<uint8_t>(Extended(request, 0) >> 8);
  const uint16_t frame = Extended(request, 0) & 0xFF;
  const uint16_t frames = Extended(request, 1) >> 8;
  if (!run.downloading || run.database.masterRecord.empty())
    return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  // Each frame but the last must be full; only the last may be shorter, and it may not be empty.
  if (size == 0 || size > QVS_MAILBOX_DATA_SIZE || frames == 0 || frame == 0 || frame > frames ||
      (frame < frames && size != QVS_MAILBOX_DATA_SIZE))
    return Refuse(request, kRefuseDataSize, answers);
  // Frame 1 starts a record at any moment and discards an unfinished one. A later frame must
  // continue the same address and frame count with the next number. One that does not is refused
  // without touching the bytes collected so far, so the expected frame can still follow.
  if (frame == 1) {
    run.pendingAddress = address;
    run.pendingFrames = frames;
    run.pendingReceived = 0;
    run.pendingBytes.clear();
  } else if (address != run.pendingAddress || frames != run.pendingFrames || frame != run.pendingReceived + 1) {
    return Refuse(request, kRefuseOutOfRange, answers);
  }
  run.pendingBytes.insert(run.pendingBytes.end(), Data(request), Data(request) + size);
  run.pendingReceived = frame;
  if (frame == frames) {
    auto& slaves = run.database.slaves;
    // A record sent again replaces the earlier one and moves to the end of the list. The order
    // matters, because ModuleDatabase::Recompute chains its checksum through the slaves in list
    // order.
    slaves.erase(std::remove_if(slaves.begin(), slaves.end(), [&](const auto& s) { return s.first == address; }),
                 slaves.end());
    slaves.emplace_back(address, std::move(run.pendingBytes));
    // The moved-from vector is cleared to give it a known state. The frame count of 0 tells
    // EndDatabaseDownload that no record is still open.
    run.pendingBytes.clear();
    run.pendingFrames = 0;
  }
  answers.push_back(AnswerTo(request));
}

// Refused while a slave record is incomplete or the master record is missing, and the download
// then stays open so that the rest can be sent. The checksum digits are stored as they arrived;
// this handler does not compare them with Recompute.
void EndDatabaseDownload(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  ModuleRunState& run = state.run;
  if (!run.downloading || run.database.masterRecord.empty() || run.pendingFrames != 0)
    return Refuse(request, FieldbusCommands::kRefuseOperation, answers);
  if (Get(request, kDataSize) != kChecksumDigits) return Refuse(request, kRefuseDataSize, answers);
  run.database.checksumText.assign(reinterpret_cast<const char*>(Data(request)), kChecksumDigits);
  run.database.complete = true;
  run.downloading = false;
  // The module takes the new database over: it has to be started again and is
  // busy for a while.
  run.initialised = false;
  run.fieldbusInitialised = false;
  run.busyAnswers = kBusyAnswersAfterRestart;
  answers.push_back(AnswerTo(request));
}

void GetDatabaseInfo(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const ModuleDatabase& database = state.run.database;
  if (!database.complete) return Refuse(request, FieldbusCommands::kNoDatabase, answers);
  QvsMailbox answer = AnswerTo(request);
  // EndDatabaseDownload sets complete only after storing exactly eight digits, so the copy stays
  // within the text.
  std::memcpy(Data(answer), database.checksumText.data(), kChecksumDigits);
  Set(answer, kDataSize, kChecksumDigits);
  answers.push_back(answer);
}

// Only a slave that is present answers. A configuration longer than one mail's data is cut to what
// fits.
void GetSlaveConfig(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const uint8_t address = static_cast<uint8_t>(Extended(request, 0) >> 8);
  for (const SimSlave& slave : state.slaves) {
    if (slave.address != address || !slave.present) continue;
    QvsMailbox answer = AnswerTo(request);
    const size_t n = std::min<size_t>(slave.cfg.size(), QVS_MAILBOX_DATA_SIZE);
    std::copy_n(slave.cfg.begin(), n, Data(answer));
    Set(answer, kDataSize, static_cast<uint16_t>(n));
    answers.push_back(answer);
    return;
  }
  Refuse(request, kRefuseOutOfRange, answers);
}

}  // namespace

// Add overwrites the entry of a code already registered, so a group added later can replace one of
// these handlers.
FieldbusCommands::FieldbusCommands() {
  Add(kFbInit, &FbInit);
  Add(kSetOperationMode, &SetOperationMode);
  Add(kGetSlaveConfig, &GetSlaveConfig);
  Add(kGetMasterDiag, &GetMasterDiag);
  Add(kStartDatabaseDownload, &StartDatabaseDownload);
  Add(kEndDatabaseDownload, &EndDatabaseDownload);
  Add(kMasterRecordDownload, &MasterRecordDownload);
  Add(kSlaveRecordDownload, &SlaveRecordDownload);
  Add(kDeleteDatabase, &DeleteDatabase);
  Add(kGetDatabaseInfo, &GetDatabaseInfo);
}

void FieldbusCommands::Handle(ModuleState& state, const QvsMailbox& request, std::vector<QvsMailbox>& answers) {
  const auto handler = handlers_.find(Get(request, kCommand));
  if (handler == handlers_.end()) return Refuse(request, kRefuseUnknownCommand, answers);
  handler->second(state, request, answers);
}

}  // namespace sim
