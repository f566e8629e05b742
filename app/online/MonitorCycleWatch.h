// Whether what the engine's monitor copies hold is fresh. The engine keeps the
// module's process images and diagnosis from its last whole monitor cycle and
// hands them out unchanged while the module stays silent, for as long as the
// mail time-out runs. A monitor window asks this watch at every tick: its
// heartbeat steps and its states show only on a fresh answer, and once an
// answer is overdue it shows its rows as not current.
#pragma once

#include <QElapsedTimer>

#include <cstdint>

class MonitorCycleWatch {
 public:
  enum class Look {
    Fresh,    // the engine finished a cycle since the last tick
    Waiting,  // no new cycle yet, but none is overdue
    Overdue,  // no cycle for longer than one takes: the copies are stale
  };
  // The engine cycles every 100 ms with a handful of mails; two seconds
  // without a whole cycle is more than a slow serial line or a busy machine
  // explains, and far less than the mail time-out before the failure box.
  static constexpr qint64 kOverdueMs = 2000;

  // One look per tick.
  Look Next();
  // Forgets what was seen: the next look is fresh (monitor mode entered anew).
  void Reset() { lastCycle_ = -1; }

 private:
  int32_t lastCycle_ = -1;
  QElapsedTimer sinceFresh_;
};
