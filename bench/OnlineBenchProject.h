// The engine the online benchmarks run against: bound to the link library of
// the program folder, the module's answers in real time, and master system 1
// with a master and one slave GSD entry in the library.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "online/Clock.h"
#include "state/Engine.h"
#include "state/Setup.h"

namespace bench {

// Module answers in real time; the engine's own fixed pauses left out, as
// they are idle time and measure nothing.
class NoPauseClock final : public pb::online::Clock {
 public:
  uint64_t NowMs() override { return system_.NowMs(); }
  void SleepMs(uint32_t) override {}
  std::chrono::system_clock::time_point WallNow() override { return system_.WallNow(); }

 private:
  pb::online::SystemClock system_;
};

// A fresh engine with "master.gsd" and "slave.gsd" (the given ident number)
// installed; returns master system 1, named and placed on the path.
inline pb::MasterRecord& SetUpMasterSystem(const std::string& folder, int32_t pathId, uint32_t serialNumber,
                                           uint16_t slaveIdent) {
  pb::ResetEngineForTests();
  if (pb::Setup("libqvmlink.so?" + folder).code != 0) throw std::runtime_error("link library not found");
  pb::Engine& e = pb::GetEngine();
  e.online.clock = std::make_shared<NoPauseClock>();
  pb::GsdLibraryEntry master;
  master.FileName = "master.gsd";
  pb::GsdLibraryEntry slave;
  slave.FileName = "slave.gsd";
  slave.IDENT_NUMBER = slaveIdent;
  e.gsd.GsdLibrary.push_back(master);
  e.gsd.GsdLibrary.push_back(slave);
  pb::MasterRecord& m = e.project.Masters[0];
  m.GSDFileName = "master.gsd";
  m.lPathId = pathId;
  m.SerialNumber = serialNumber;
  m.SNRValid = 1;
  return m;
}

}  // namespace bench
