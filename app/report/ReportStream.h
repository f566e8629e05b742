// One run of the report on a thread of its own: its text is written (or read
// from the report file) and cut into pieces as it comes, so that the pages
// are laid out while the rest is still being written. The window goes on
// answering the user; Cancel stops the run at its next station.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "report/ReportPieces.h"
#include "report/ReportSink.h"

class ReportStream : public QObject {
  Q_OBJECT

 public:
  // Writes or reads the report, handing its text on to the sink; runs on the
  // stream's thread.
  using Source = std::function<ReportOutcome(ReportSink& sink)>;

  // Pieces of about `pieceChars` characters (ReportChunks::Split).
  ReportStream(Source source, qsizetype pieceChars, QObject* parent = nullptr);
  // Cancels the run and waits for its thread.
  ~ReportStream() override;

  void Start();
  // The run stops at its next look (between two stations); Ended follows.
  // What it wrote is not kept: the old report file stays as it was.
  void Cancel();

  // Whether the thread still works (until just before Ended).
  bool IsRunning() const { return running_; }
  // Whether Ended was sent, and the run's outcome then.
  bool HasEnded() const { return ended_; }
  ReportOutcome Outcome() const { return outcome_; }
  // The share of the run's work done (0 to 1).
  double Done() const { return done_; }
  // Whether the source has handed on any text (the report is under way).
  bool HasBegun() const { return begun_; }
  // The pieces so far; a run that starts its text again replaces them.
  std::shared_ptr<ReportPieces> Pieces() const;

 signals:
  // The first text came.
  void Begun();
  // Pieces() was replaced: the text comes again from its beginning.
  void Restarted();
  void Ended(ReportOutcome outcome);

 private:
  class Feeder;
  void Run();

  Source source_;
  qsizetype pieceChars_;
  std::thread thread_;
  std::atomic<bool> cancelled_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> begun_{false};
  std::atomic<double> done_{0};
  bool ended_ = false;
  ReportOutcome outcome_ = ReportOutcome::kCancelled;
  mutable std::mutex piecesMutex_;
  std::shared_ptr<ReportPieces> pieces_;
};
