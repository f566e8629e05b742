// The online part of the engine state: the open path to the master module,
// the logs, the download and the module start-up.
// Values that a worker thread writes and the program reads are atomics or sit
// under `mutex`; readers take copies.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "online/Clock.h"
#include "online/HostLink.h"
#include "online/LiveList.h"
#include "online/LogFile.h"
#include "online/MonitorState.h"
#include "pbcore.h"
#include "qvmlink.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// The last alarm indication the module sent, as the DP-V1 services read it.
struct AlarmRecord {
  uint32_t indicationCount = 0;
  std::array<int32_t, 6> values{};  // hi/lo of aiExtended[0..2]
  int32_t extended7 = 0;
  int32_t dataSize = 0;
  std::array<uint8_t, 256> data{};
};

inline constexpr size_t kControlAreaSize = 36;

// Whom the open path serves: the master system it was opened for, with the
// path identifier and serial number that master system held then. A path
// serves that master system only, and only while its record still names the
// same path and module.
struct PathOwner {
  int32_t masterNo = 0;  // 1 to 16; 0 while no path is open
  int32_t pathId = 0;
  int32_t serialNumber = 0;
  friend bool operator==(const PathOwner&, const PathOwner&) = default;
};

}  // namespace pb::online

namespace pb {

struct OnlineState {
  OnlineState();
  ~OnlineState();
  OnlineState(const OnlineState&) = delete;
  OnlineState& operator=(const OnlineState&) = delete;

  // Time and waits of every online operation (tests install their own).
  std::shared_ptr<online::Clock> clock;

  online::LogFile commLog{online::LogKind::Comm};
  online::LogFile dllLog{online::LogKind::Dll};

  // The one open path to a master module (null = closed).
  std::atomic<QVS_PATH> openPath{nullptr};

  // Guards the values below it.
  mutable std::mutex mutex;
  std::string guiVersionText;
  std::array<uint8_t, online::kControlAreaSize> controlArea{};
  online::PathOwner pathOwner;  // set with `openPath`, cleared as it closes
  online::AlarmRecord alarm;

  // Download: its outcome and the steps still to do, read by the program.
  std::atomic<int32_t> downloadResult{0};
  std::atomic<int32_t> remainingSteps{0};
  std::atomic<bool> downloadRunning{false};
  std::thread downloadThread;

  // Module start-up: 0 while the wait thread runs, 1 ready, 2 time limit passed.
  std::atomic<int32_t> waitResult{0};
  // Set while PBCORE_InitMaster pumps the program's events; online calls made
  // from inside those events are refused.
  std::atomic<bool> initMasterWaiting{false};
  PbcoreMessagePump messagePump = nullptr;
  void* messagePumpContext = nullptr;

  // The hosting program's link: what the host reported, and its timer.
  online::HostLink hostLink;
  // Stops a running monitor thread after a fault answer. Set by monitor mode.
  std::function<void(OnlineEngine&)> stopMonitorThread;
  // Called as a thread that calls into the link library starts (a download,
  // monitor mode): the engine's owner has the process's end stop it before
  // the libraries it calls end (state/Engine.cpp).
  void (*threadStarting)() = nullptr;

  // The last network scan and the station it delivered last.
  online::LiveListState liveList;

  // Monitor mode: its locks, thread and the copies the thread keeps. Last, so
  // that its thread ends before anything it uses goes away.
  online::MonitorState monitor;
};

}  // namespace pb
