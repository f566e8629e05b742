/*
 * Runs a source function on a worker thread and turns the text it hands over into pieces that
 * readers can take while the run goes on. The source writes to a Feeder, which cuts the text and
 * appends to the current piece list; flags and progress are atomics, and the list pointer is
 * guarded by a mutex. Signals are queued to the object's own thread, where the worker is also
 * joined before Ended goes out.
 */
#include "report/ReportStream.h"

#include <QMetaObject>

#include "report/ReportChunks.h"
#include "services/HeapTuning.h"

// The sink on the stream's thread: cuts the text into pieces as it comes.
class ReportStream::Feeder : public ReportSink {
 public:
  explicit Feeder(ReportStream& stream)
      : stream_(stream), cutter_(std::make_unique<ReportChunks::Cutter>(stream.pieceChars_, &stream.cancelled_)) {}

  void Text(const QString& text, double done) override {
    // The exchange lets only the first text post Begun; Restart leaves the flag set, so a repeated
    // text posts none.
    if (!stream_.begun_.exchange(true)) QMetaObject::invokeMethod(&stream_, &ReportStream::Begun, Qt::QueuedConnection);
    const std::shared_ptr<ReportPieces> pieces = stream_.Pieces();
    const double from = last_;
    cutter_->Feed(text, [&pieces, from, done](const QString& piece, double into) {
      // A piece's share is interpolated between the previous text's and this one's: from 0.25 to
      // 0.5, a piece completed halfway gets 0.375.
      pieces->Append(piece, from + (done - from) * into);
    });
    last_ = done;
    Done(done);
  }

  void Restart() override {
    cutter_ = std::make_unique<ReportChunks::Cutter>(stream_.pieceChars_, &stream_.cancelled_);
    last_ = 0;
    std::shared_ptr<ReportPieces> old;
    {
      const std::lock_guard<std::mutex> lock(stream_.piecesMutex_);
      old = std::exchange(stream_.pieces_, std::make_shared<ReportPieces>());
    }
    // Closed only after the swap, so whoever sees the old list abandoned already gets the new one
    // from Pieces().
    old->Close(ReportPieces::State::kAbandoned);
    QMetaObject::invokeMethod(&stream_, &ReportStream::Restarted, Qt::QueuedConnection);
  }

  void Done(double done) override {
    // Never back: the share shown only grows.
    if (done > stream_.done_) stream_.done_ = done;
  }

  bool Cancelled() const override { return stream_.cancelled_; }

  // The text has ended: its last piece, and no more.
  void Finish() {
    const std::shared_ptr<ReportPieces> pieces = stream_.Pieces();
    cutter_->Finish([&pieces](const QString& piece, double) { pieces->Append(piece, 1.0); });
  }

 private:
  ReportStream& stream_;
  std::unique_ptr<ReportChunks::Cutter> cutter_;
  double last_ = 0;
};

ReportStream::ReportStream(Source source, qsizetype pieceChars, QObject* parent)
    : QObject(parent), source_(std::move(source)), pieceChars_(pieceChars), pieces_(std::make_shared<ReportPieces>()) {}

ReportStream::~ReportStream() {
  Cancel();
  // The worker uses this object's members, so they must outlive it.
  if (thread_.joinable()) thread_.join();
}

void ReportStream::Start() {
  // After the join the thread is no longer joinable; ended_ then keeps a finished stream from
  // running twice.
  if (thread_.joinable() || ended_) return;
  running_ = true;
  thread_ = std::thread([this] { Run(); });
}

void ReportStream::Cancel() {
  cancelled_ = true;
}

std::shared_ptr<ReportPieces> ReportStream::Pieces() const {
  const std::lock_guard<std::mutex> lock(piecesMutex_);
  return pieces_;
}

void ReportStream::Run() {
  ReportOutcome outcome = ReportOutcome::kCancelled;
  {
    Feeder feeder(*this);
    outcome = source_(feeder);
    // A cancel wins even if the source reports success.
    if (cancelled_) outcome = ReportOutcome::kCancelled;
    if (outcome == ReportOutcome::kDone) {
      feeder.Finish();
      done_ = 1.0;
    }
  }
  Pieces()->Close(outcome == ReportOutcome::kDone ? ReportPieces::State::kComplete : ReportPieces::State::kAbandoned);
  // The memory the run took (the project file's parts, their trees and
  // texts) goes back to the system, not only kept for a next run.
  GiveFreedHeapBack();
  running_ = false;
  QMetaObject::invokeMethod(
      this,
      [this, outcome] {
        if (thread_.joinable()) thread_.join();
        ended_ = true;
        outcome_ = outcome;
        emit Ended(outcome);
      },
      Qt::QueuedConnection);
}
