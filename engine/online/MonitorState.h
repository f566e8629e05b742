// The state of monitor mode: the two locks that order the mail traffic, the
// monitor thread and its stop handshake, and the copies of the module's
// process images, master state and station diagnosis that the thread keeps.
// The copies sit under `dataMutex`; readers take what they need out of it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace pb::online {

inline constexpr size_t kImageSize = 8192;
inline constexpr size_t kDiagStationCount = 127;
inline constexpr size_t kMaxDiagBytes = 256;
inline constexpr size_t kDiagnosisListSize = 16;

// Master states as the diagnosis reads them.
inline constexpr int32_t kMasterOperate = 0;
inline constexpr int32_t kMasterOther = 1;
inline constexpr int32_t kMasterClear = 2;

// The last diagnosis answer of one station.
struct SlaveDiagEntry {
  uint32_t HasDiag = 0;       // 1: the station reports diagnosis (or the master is out of OPERATE/CLEAR)
  uint16_t AnswerInfo = 0;    // iInfo of the last answer; bit 15 = refused
  uint16_t DiagLength = 0;    // valid bytes in DiagData
  uint16_t AnswerStatus = 0;  // aiExtended[7] of the answer
  std::array<uint8_t, kMaxDiagBytes> DiagData{};
};

// What the monitor thread writes and the program reads.
struct MonitorData {
  int32_t MasterState = kMasterOperate;
  int32_t FirstCycleDone = 0;
  uint32_t CompletedCycles = 0;  // whole cycles since the thread started (for watching it work)
  uint16_t InputImageSize = 0;
  uint16_t OutputImageSize = 0;
  std::array<uint8_t, kDiagnosisListSize> DiagnosisList{};
  std::array<uint8_t, kImageSize> InputImage{};
  std::array<uint8_t, kImageSize> OutputImage{};
  std::array<SlaveDiagEntry, kDiagStationCount> SlaveDiagStore{};
};

// The small part of MonitorData the diagnosis and the readers look at first.
struct MonitorSummary {
  int32_t MasterState = kMasterOperate;
  int32_t FirstCycleDone = 0;
  uint32_t CompletedCycles = 0;
  uint16_t InputImageSize = 0;
  uint16_t OutputImageSize = 0;
};

struct MonitorState {
  MonitorState() = default;
  ~MonitorState();
  MonitorState(const MonitorState&) = delete;
  MonitorState& operator=(const MonitorState&) = delete;

  // Both locks exist from the first PBCORE_MonitorModify call on; before it
  // the program's online requests go on without the mail lock.
  std::atomic<bool> locksCreated{false};
  // "QVSMailMutex": held around each mail exchange that may meet the thread's.
  std::mutex mailMutex;
  // "OnlineMutex": orders starting and ending the thread (`threadActive`).
  std::mutex onlineMutex;
  bool threadActive = false;  // under onlineMutex: the thread has not ended yet
  std::thread thread;         // joined by whoever stops or restarts it

  // The master system (1 to 16) the thread was started for.
  std::atomic<int32_t> masterNo{0};
  std::atomic<int32_t> stopRequest{0};
  std::atomic<uint32_t> monitorStatus{0};
  // 0x00FF not initialised at entry, else the mode byte << 8; 0 before any entry.
  std::atomic<uint16_t> entryOperationMode{0};

  mutable std::mutex dataMutex;
  MonitorData data;  // under dataMutex
};

}  // namespace pb::online
