// The pieces of a report (ReportChunks) as they come: the thread that writes
// or reads the report appends them, the layout threads wait for them one by
// one, and the window reads them to paint and print. Each piece carries the
// share of the run's work done once it is laid out, for the progress shown.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class ReportPieces {
 public:
  enum class State {
    kComing,     // more pieces may come
    kComplete,   // the report is whole: no piece comes any more
    kAbandoned,  // the run stopped (cancelled or failed): no piece comes any more
  };

  // A whole report.
  static std::shared_ptr<ReportPieces> Complete(QStringList pieces);

  // A piece that follows; ignored once no piece comes any more.
  void Append(QString piece, double share);
  void Close(State state);
  // Keeps the first `count` pieces and lets go of the rest: the run stopped
  // and only what was laid out is still shown.
  void KeepFirst(int count);

  State state() const;
  int Count() const;
  QString At(int index) const;
  // The share of the run's work done once the piece is laid out.
  double ShareAt(int index) const;
  QStringList All() const;

  // Waits until piece `index` is there (its text) or none will come, or
  // `stop` is set (nullopt).
  std::optional<QString> Wait(int index, const std::atomic<bool>& stop) const;
  // Wakes the threads that wait, after their `stop` was set.
  void Wake() const;

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<QString> texts_;
  std::vector<double> shares_;
  State state_ = State::kComing;
};
