/*
 * Keeps one run's texts and their shares in two parallel vectors that grow and shrink together
 * under one mutex. Writers add pieces while the state is kComing, and leaving that state is final.
 * Waiting threads sleep on one condition variable, which is notified by each change and by Wake().
 */
#include "report/ReportPieces.h"

#include <chrono>
#include <iterator>

// The share is the part of the list reached: four pieces get 0.25, 0.5, 0.75 and 1. An empty list
// skips the loop, so nothing is divided by zero.
std::shared_ptr<ReportPieces> ReportPieces::Complete(QStringList pieces) {
  auto complete = std::make_shared<ReportPieces>();
  const auto count = static_cast<double>(pieces.size());
  for (qsizetype i = 0; i < pieces.size(); ++i) complete->Append(std::move(pieces[i]), (i + 1) / count);
  complete->Close(State::kComplete);
  return complete;
}

void ReportPieces::Append(QString piece, double share) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (state_ != State::kComing) return;
    texts_.push_back(std::move(piece));
    shares_.push_back(share);
  }
  changed_.notify_all();
}

void ReportPieces::Close(State state) {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // The first close wins: a report already complete or abandoned keeps its state.
    if (state_ != State::kComing) return;
    state_ = state;
  }
  changed_.notify_all();
}

void ReportPieces::KeepFirst(int count) {
  // Declared outside the locked block, so the texts moved into it are destroyed only after the
  // mutex is released.
  std::vector<QString> gone;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    // A report already complete stays kComplete even when its last pieces are dropped.
    if (state_ == State::kComing) state_ = State::kAbandoned;
    if (count < static_cast<int>(texts_.size())) {
      // Freed outside the lock.
      gone.assign(std::make_move_iterator(texts_.begin() + count), std::make_move_iterator(texts_.end()));
      texts_.resize(static_cast<size_t>(count));
      texts_.shrink_to_fit();
      shares_.resize(static_cast<size_t>(count));
    }
  }
  changed_.notify_all();
}

ReportPieces::State ReportPieces::state() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return state_;
}

int ReportPieces::Count() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<int>(texts_.size());
}

QString ReportPieces::At(int index) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return index >= 0 && index < static_cast<int>(texts_.size()) ? texts_[static_cast<size_t>(index)] : QString();
}

double ReportPieces::ShareAt(int index) const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return index >= 0 && index < static_cast<int>(shares_.size()) ? shares_[static_cast<size_t>(index)] : 0.0;
}

QStringList ReportPieces::All() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return QStringList(texts_.begin(), texts_.end());
}

std::optional<QString> ReportPieces::Wait(int index, const std::atomic<bool>& stop) const {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (stop) return std::nullopt;
    if (index < static_cast<int>(texts_.size())) return texts_[static_cast<size_t>(index)];
    // Tested after the texts, so pieces appended before the close are still handed out.
    if (state_ != State::kComing) return std::nullopt;
    // Stop is set without the lock: a wake-up that comes before this wait
    // is caught at the next look.
    changed_.wait_for(lock, std::chrono::milliseconds(50));
  }
}

void ReportPieces::Wake() const {
  changed_.notify_all();
}
