/*
 * Runs the background polling of monitor mode against the master module. Each pass reads the image
 * sizes, the master's mode byte and the diagnosis list, asks stations for diagnosis where needed,
 * then reads the output and input images in pieces. Results go into MonitorData under `dataMutex`,
 * while `mailMutex` is held around each request and its answer. Where both are needed, the mail
 * lock is taken first. A fault answer drops the rest of the pass; a link failure or a stop request
 * ends the thread, which then resets its handshake fields under `onlineMutex`.
 */
#include "online/MonitorThread.h"

#include <algorithm>
#include <array>

#include "online/Link.h"
#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

constexpr uint16_t kImagePiece = 256;

// `n` must stay below 128, the bits the list holds. Station 10 is byte 1, bit 2.
bool Bit(const std::array<uint8_t, kDiagnosisListSize>& bits, uint32_t n) {
  return (bits[n / 8] >> (n % 8)) & 1;
}
void SetBit(std::array<uint8_t, kDiagnosisListSize>& bits, uint32_t n, bool on) {
  const auto mask = static_cast<uint8_t>(1u << (n % 8));
  bits[n / 8] = static_cast<uint8_t>(on ? (bits[n / 8] | mask) : (bits[n / 8] & ~mask));
}

// Tells Run how to go on: Failed and Stopped end the thread, Fault and NoPath lead to another
// round, and Answered also clears the monitor status.
enum class Outcome { Answered, Fault, Failed, Stopped, NoPath };

class Cycle {
 public:
  Cycle(OnlineEngine& engine, MonitorPlan plan)
      : engine_(engine), monitor_(engine.online.monitor), plan_(std::move(plan)) {
    // All bits set, so the first pass in OPERATE asks every planned station for its diagnosis even
    // if the list shows none.
    pending_.fill(0xFF);
  }

  void Run() {
    // Not reset when a path opens, so the log gets this line at most once per thread.
    bool pathLineWritten = false;
    for (;;) {
      if (monitor_.stopRequest) return;
      if (engine_.online.openPath.load() == nullptr) {
        if (!pathLineWritten) WriteCommLogLine(engine_, "lxmyPath = %d\n", 0);
        pathLineWritten = true;
        engine_.online.clock->SleepMs(1000);
        monitor_.monitorStatus = 0;
        continue;
      }
      // No mail lock is held during this pause, which gives the program's requests a chance
      // between passes.
      engine_.online.clock->SleepMs(100);
      const Outcome outcome = OneCycle();
      if (outcome == Outcome::Failed || outcome == Outcome::Stopped) return;
      if (outcome == Outcome::Answered) monitor_.monitorStatus = 0;
    }
  }

 private:
  // Waits for the mail lock without limit; false (lock not kept) when a stop
  // was asked for meanwhile.
  bool LockMail(std::unique_lock<std::mutex>& lock) {
    // The caller must not hold the lock already: the mutex is locked before the old value of
    // `lock` is replaced, so the thread would wait for itself.
    lock = std::unique_lock(monitor_.mailMutex);
    if (!monitor_.stopRequest) return true;
    lock.unlock();
    return false;
  }

  // One request and its answer. On a link failure the lock is given up, the
  // failure logged and kept in MonitorStatus, and the thread asked to end.
  Outcome Ask(const MailboxMessage& request, const char* title, AnswerBy by, MailboxMessage& answer,
              std::unique_lock<std::mutex>& lock) {
    const QVS_PATH path = engine_.online.openPath.load();
    // Closed by a failed request of the program (under this lock): the thread
    // waits for a path again instead of failing on a closed one.
    if (path == nullptr) {
      lock.unlock();
      return Outcome::NoPath;
    }
    const auto& timeouts = engine_.project.mailboxTimeouts;
    uint32_t status = LinkSendMail(engine_, path, request, timeouts.SendTimeout, title);
    if (status != 0) {
      lock.unlock();
      LogMail(engine_, request, "45: SendMailbox Error (eStatus: 0x%04X)\n", status);
      FormatMailError(engine_, status, request);
      return Fail(status);
    }
    // One answer object serves a whole pass; clearing it keeps bytes of the previous answer out of
    // this one.
    answer = MailboxMessage{};
    status = by == AnswerBy::Response ? ReceiveResponseMail(engine_, path, answer, timeouts.ReceiveTimeout)
                                      : LinkReceiveMail(engine_, path, answer, timeouts.ReceiveTimeout);
    if (status != 0) {
      lock.unlock();
      const MailboxMessage zeroed;
      LogMail(engine_, zeroed, "44: ReceiveMailbox Error (eStatus: 0x%04X)\n", status);
      FormatMailError(engine_, status, zeroed);
      return Fail(status);
    }
    // Both results return with the mail lock still held, unlike NoPath and Failed, so the caller
    // can send its next request or has to release it.
    return answer.IsFault() ? Outcome::Fault : Outcome::Answered;
  }

  Outcome Fail(uint32_t status) {
    monitor_.monitorStatus = status;
    // Makes any later stop check end the thread too; MonitorThread clears the flag on its way out.
    monitor_.stopRequest = 1;
    return Outcome::Failed;
  }

  // A refused request: every station reads as failed, the rest of the cycle
  // is dropped and the thread goes on.
  Outcome Refused(const MailboxMessage& answer, std::unique_lock<std::mutex>& lock) {
    // The diagnosis loop has released the lock before it gets here, and unlocking a unique_lock
    // that owns nothing throws.
    if (lock.owns_lock()) lock.unlock();
    FormatMailError(engine_, 0, answer);
    std::lock_guard data(monitor_.dataMutex);
    for (uint8_t station : plan_.stations)
      if (station < kDiagStationCount) monitor_.data.SlaveDiagStore[station].AnswerInfo = answer.iInfo;
    return Outcome::Fault;
  }

  Outcome OneCycle() {
    std::unique_lock<std::mutex> lock;
    if (!LockMail(lock)) return Outcome::Stopped;
    MailboxMessage answer;
    Outcome o =
        Ask(MemoryReadRequest(kCmdReadControl, 0x30, 8), "07: EXTMEMCMD_RD_CTRL \n", AnswerBy::Receive, answer, lock);
    if (o == Outcome::Fault) return Refused(answer, lock);
    if (o != Outcome::Answered) return o;
    const uint16_t outputSize = GetBe16(&answer.abyData[0]);
    const uint16_t inputSize = GetBe16(&answer.abyData[6]);
    // Only what is in use is read, never more than the module has or our
    // copies hold.
    const uint32_t outputCount = std::min<uint32_t>({plan_.outputBytesInUse, outputSize, kImageSize});
    // With 300 bytes in use and a module size of 512, 300 bytes are read. The limit of kImageSize
    // also keeps ReadImage's copies inside the arrays.
    const uint32_t inputCount = std::min<uint32_t>({plan_.inputBytesInUse, inputSize, kImageSize});

    o = Ask(MemoryReadRequest(kCmdReadFbOut, 0x30, 1), "08: EXTMEMCMD_RD_FB_OUT \n", AnswerBy::Response, answer, lock);
    if (o == Outcome::Fault) return Refused(answer, lock);
    if (o != Outcome::Answered) return o;
    const uint8_t modeByte = answer.abyData[0];
    int32_t masterState = kMasterOther;
    if (modeByte == kModeByteOperate) {
      // Only a direct change from another state to OPERATE asks for the extra wait; coming from
      // CLEAR does not.
      if (lastMasterState_ == kMasterOther) settle_ = true;
      masterState = kMasterOperate;
    } else if (modeByte == kModeByteClear) {
      masterState = kMasterClear;
    }
    lastMasterState_ = masterState;
    {
      std::lock_guard data(monitor_.dataMutex);
      monitor_.data.OutputImageSize = outputSize;
      monitor_.data.InputImageSize = inputSize;
      monitor_.data.MasterState = masterState;
    }
    if (settle_) {
      settle_ = false;
      engine_.online.clock->SleepMs(1000);
    }

    o = Ask(MemoryReadRequest(kCmdReadFbOut, 0x20, kDiagnosisListSize), "09: EXTMEMCMD_RD_FB_OUT \n",
            AnswerBy::Response, answer, lock);
    if (o == Outcome::Fault) return Refused(answer, lock);
    if (o != Outcome::Answered) return o;
    std::array<uint8_t, kDiagnosisListSize> list{};
    std::copy_n(answer.abyData.begin(), list.size(), list.begin());
    {
      std::lock_guard data(monitor_.dataMutex);
      monitor_.data.DiagnosisList = list;
    }
    // From here the lock is taken anew for each station, so program requests can go in between.
    lock.unlock();

    for (uint8_t station : plan_.stations) {
      if (station >= kDiagStationCount) continue;
      const bool d = Bit(list, station);
      const bool p = Bit(pending_, station);
      // Outside OPERATE every station is marked, so each is asked once the master is back in
      // OPERATE. `p` keeps the value from before this line.
      if (d || masterState != kMasterOperate) SetBit(pending_, station, true);
      {
        std::lock_guard data(monitor_.dataMutex);
        monitor_.data.SlaveDiagStore[station].HasDiag = masterState == kMasterOther ? 1 : (d ? 1 : 0);
      }
      // Without a request the entry keeps its last answer; just HasDiag has been refreshed.
      if (!((d || p) && masterState == kMasterOperate)) continue;
      if (!LockMail(lock)) continue;
      o = Ask(SlaveDiagRequest(station), "10: FB_APPL_GET_SLAVE_DIAG \n", AnswerBy::Response, answer, lock);
      if (o == Outcome::Failed || o == Outcome::NoPath) return o;
      if (lock.owns_lock()) lock.unlock();
      const uint16_t status = answer.aiExtended[7];
      if (o == Outcome::Fault && status != 10) return Refused(answer, lock);
      {
        std::lock_guard data(monitor_.dataMutex);
        SlaveDiagEntry& entry = monitor_.data.SlaveDiagStore[station];
        entry.AnswerInfo = answer.iInfo;
        entry.AnswerStatus = status;
        // Never more than was delivered and the entry holds.
        entry.DiagLength = status == 10 ? 0 : std::min<uint16_t>(answer.iDataSize, kMaxDiagBytes);
        // Bytes past DiagLength may stem from an earlier, longer answer, so readers must go by the
        // length.
        std::copy_n(answer.abyData.begin(), entry.DiagLength, entry.DiagData.begin());
      }
      // The mark outlives the list bit by one successful request. If the bit is set in passes 1 to
      // 3, the station is asked in those and once more in pass 4, which fetches its final state,
      // and not in pass 5.
      if (!d) SetBit(pending_, station, false);
    }
    {
      std::lock_guard data(monitor_.dataMutex);
      monitor_.data.FirstCycleDone = 1;
    }

    o = ReadImage(true, outputCount, lock);
    if (o != Outcome::Answered) return o;
    o = ReadImage(false, inputCount, lock);
    if (o != Outcome::Answered) return o;
    std::lock_guard data(monitor_.dataMutex);
    // Counts passes that got through both images; a refused or stopped pass does not count.
    ++monitor_.data.CompletedCycles;
    return o;
  }

  // Enter with the mail lock released. It is then held across all pieces: a count of 300 gives 256
  // bytes at offset 0 and 44 at offset 256. A count of 0 sends nothing and is Answered.
  Outcome ReadImage(bool output, uint32_t count, std::unique_lock<std::mutex>& lock) {
    if (!LockMail(lock)) return Outcome::Stopped;
    MailboxMessage answer;
    for (uint32_t offset = 0; offset < count; offset += kImagePiece) {
      const auto length = static_cast<uint16_t>(std::min<uint32_t>(kImagePiece, count - offset));
      const MailboxMessage request =
          MemoryReadRequest(output ? kCmdReadIoOut : kCmdReadIoIn, static_cast<uint16_t>(offset), length);
      const Outcome o = Ask(request, output ? "12: EXTMEMCMD_RD_IO_OUT \n" : "13: EXTMEMCMD_RD_IO_IN \n",
                            AnswerBy::Response, answer, lock);
      if (o == Outcome::Fault) return Refused(answer, lock);
      if (o != Outcome::Answered) return o;
      const size_t got = std::min<size_t>({answer.iDataSize, length, kImagePiece});
      // Stored while the mail lock is held, as WriteOutputArea does with its own copy, so a piece
      // read before a write cannot overwrite the newer bytes. `dataMutex` is taken per piece, so
      // readers do not wait for the mailbox.
      std::lock_guard data(monitor_.dataMutex);
      auto& image = output ? monitor_.data.OutputImage : monitor_.data.InputImage;
      std::copy_n(answer.abyData.begin(), got, image.begin() + offset);
    }
    lock.unlock();
    return Outcome::Answered;
  }

  OnlineEngine& engine_;
  MonitorState& monitor_;
  MonitorPlan plan_;
  std::array<uint8_t, kDiagnosisListSize> pending_{};
  int32_t lastMasterState_ = kMasterOperate;
  // Starts true, so the first pass that learns the master's mode waits a second before reading the
  // diagnosis list.
  bool settle_ = true;
};

}  // namespace

void MonitorThread(OnlineEngine& engine, MonitorPlan plan) {
  MonitorState& monitor = engine.online.monitor;
  // An exception leaving Run releases a held mail lock through its unique_lock before the handler
  // runs.
  try {
    const SendingFor sending(plan.sendingFor);
    Cycle(engine, std::move(plan)).Run();
  } catch (const MailRefused&) {
    // The open path serves another master system now: this monitor's path
    // was taken from it, and it ends as on a failed link (the gate's text
    // names whose the path is).
    monitor.monitorStatus = QVS_STATUS_FAILURE;
  }
  // Both fields change under one lock, so a starter or stopper holding it sees them together.
  // Nobody may join the thread while holding `onlineMutex`, as the thread needs it here to finish.
  // The monitor status stays as it is, for the program to read afterwards.
  std::lock_guard lock(monitor.onlineMutex);
  monitor.stopRequest = 0;
  monitor.threadActive = false;
}

}  // namespace pb::online
