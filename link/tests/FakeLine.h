// A serial line on a clock of the test's own, whose far end is the simulated
// module's serial front end. Bytes the module sends become readable at the
// virtual time they are due.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

#include "Clock.h"
#include "SerialFrontEnd.h"
#include "SerialProtocol.h"
#include "SimMail.h"

namespace linktest {

class VirtualClock final : public qvm::Clock {
 public:
  uint64_t NowMs() override { return nowUs / 1000; }
  void SleepMs(uint32_t ms) override {
    nowUs += uint64_t{ms} * 1000;
    slept += ms;
  }
  uint64_t nowUs = 1'000'000;
  uint64_t slept = 0;
};

class SimulatedLine final : public qvm::SerialPort {
 public:
  explicit SimulatedLine(VirtualClock& clock, sim::BusDescription bus = {})
      : faults(std::make_shared<sim::FaultPlan>()),
        module(7, bus, faults),
        clock_(clock),
        frontEnd_(module, *faults, 7) {}

  uint32_t GetInAmount(uint16_t* count) override {
    if (inAmountStatus != 0) return inAmountStatus;
    *count = static_cast<uint16_t>(Due());
    return 0;
  }
  uint32_t Read(uint8_t* buffer, uint16_t* count, uint32_t) override {
    if (readStatus != 0) return readStatus;
    const size_t take = std::min<size_t>(*count, Due());
    for (size_t i = 0; i < take; ++i) {
      buffer[i] = inFlight_.front().byte;
      inFlight_.pop_front();
    }
    *count = static_cast<uint16_t>(take);
    ++reads;
    return 0;
  }
  uint32_t Write(const uint8_t* bytes, uint16_t* count) override {
    if (writeStatus != 0) return writeStatus;
    writes.emplace_back(bytes, bytes + *count);
    std::vector<sim::SerialChunk> chunks;
    if (script) {
      chunks.push_back(sim::SerialChunk{0, script(writes.back())});
    } else {
      chunks = frontEnd_.Receive(bytes, *count, clock_.NowMs());
    }
    uint64_t at = clock_.nowUs;
    for (const sim::SerialChunk& chunk : chunks) {
      at += chunk.delayUs;
      for (uint8_t byte : chunk.bytes) inFlight_.push_back(Timed{at, byte});
    }
    return 0;
  }

  // Puts bytes on the line as if the module had sent them unasked.
  void Inject(const std::vector<uint8_t>& bytes) {
    for (uint8_t byte : bytes) inFlight_.push_back(Timed{clock_.nowUs, byte});
  }
  size_t Waiting() const { return inFlight_.size(); }

  std::shared_ptr<sim::FaultPlan> faults;
  sim::SimModule module;
  std::vector<std::vector<uint8_t>> writes;
  // When set, answers each frame with these bytes instead of the module.
  std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> script;
  uint32_t writeStatus = 0;
  uint32_t readStatus = 0;
  uint32_t inAmountStatus = 0;
  int reads = 0;

 private:
  struct Timed {
    uint64_t dueUs;
    uint8_t byte;
  };
  size_t Due() const {
    size_t n = 0;
    for (const Timed& t : inFlight_) {
      if (t.dueUs > clock_.nowUs) break;
      ++n;
    }
    return n;
  }

  VirtualClock& clock_;
  sim::SerialFrontEnd frontEnd_;
  std::deque<Timed> inFlight_;
};

using sim::Request;

inline QvsMailbox ReadControlArea() {
  return Request(0x4003, 0x000B, 0, 0x3E);
}

}  // namespace linktest
