/*
 * Carries bytes between a host and the module's front end, which runs in the line's own thread.
 * Write queues bytes and wakes the thread; the thread hands them to the front end and puts each
 * answer chunk in the host's queue when it is due, where Read collects it. One mutex guards both
 * queues and the stop flag.
 */
#include "SerialLine.h"

#include <algorithm>
#include <chrono>

namespace sim {

namespace {

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

SerialLine::SerialLine(std::shared_ptr<SimModule> module, int32_t pathId)
    : module_(std::move(module)), frontEnd_(*module_, module_->Faults(), pathId), thread_([this] { Run(); }) {}

SerialLine::~SerialLine() {
  {
    // Set under the lock, so the thread cannot miss it between testing its condition and going to
    // sleep.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void SerialLine::Write(const uint8_t* bytes, size_t count) {
  {
    std::lock_guard lock(mutex_);
    toModule_.insert(toModule_.end(), bytes, bytes + count);
  }
  changed_.notify_all();
}

size_t SerialLine::InAmount() {
  std::lock_guard lock(mutex_);
  return toHost_.size();
}

size_t SerialLine::Read(uint8_t* buffer, size_t max, uint32_t waitMs) {
  std::unique_lock lock(mutex_);
  if (toHost_.empty() && waitMs > 0) {
    changed_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return stop_ || !toHost_.empty(); });
  }
  const size_t count = std::min(max, toHost_.size());
  std::copy_n(toHost_.begin(), count, buffer);
  toHost_.erase(toHost_.begin(), toHost_.begin() + static_cast<std::ptrdiff_t>(count));
  return count;
}

void SerialLine::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || !toModule_.empty(); });
    if (stop_) return;
    std::vector<uint8_t> received;
    received.swap(toModule_);
    // Released while the front end works, so the host can go on writing and polling.
    lock.unlock();
    std::vector<SerialChunk> chunks = frontEnd_.Receive(received.data(), received.size(), NowMs());
    lock.lock();
    for (SerialChunk& chunk : chunks) {
      if (chunk.delayUs > 0) {
        // Counted from now, so delays add up: two chunks of 500 us each arrive after about 500 and
        // 1000 us.
        const auto due = std::chrono::steady_clock::now() + std::chrono::microseconds(chunk.delayUs);
        changed_.wait_until(lock, due, [this] { return stop_; });
        if (stop_) return;
      }
      toHost_.insert(toHost_.end(), chunk.bytes.begin(), chunk.bytes.end());
      changed_.notify_all();
    }
  }
}

}  // namespace sim
