#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "SerialFrontEnd.h"
#include "SimModule.h"

namespace sim {

// An open serial line to a simulated module. The module's end runs in a
// thread of its own: it takes what the host writes, and puts its answers on
// the line when they are due, so that the host sees them arrive while it
// polls, in as many pieces as they were sent.
class SerialLine {
 public:
  // The line keeps its module, and with it the module's faults, alive.
  SerialLine(std::shared_ptr<SimModule> module, int32_t pathId);
  ~SerialLine();
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void Write(const uint8_t* bytes, size_t count);
  size_t InAmount();
  // Takes up to `max` received bytes; when none wait, waits up to `waitMs`
  // for the first.
  size_t Read(uint8_t* buffer, size_t max, uint32_t waitMs);

 private:
  void Run();

  std::shared_ptr<SimModule> module_;
  SerialFrontEnd frontEnd_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<uint8_t> toModule_;
  std::deque<uint8_t> toHost_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace sim
