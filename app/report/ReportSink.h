// Where the report's text goes as it is made or read, besides its file, and
// how a run of the report ended. The report of a large plant takes seconds to
// write: its text is handed on a master system at a time, so that the preview
// shows the first pages while the rest is still being written, and the run
// asks between stations whether the user has cancelled it.
#pragma once

#include <QString>

enum class ReportOutcome {
  kDone,
  kCancelled,
  kNoReport,            // no project file: nothing to say
  kFailedToOpen,        // the project file cannot be read or is not well-formed
  kNoConfigFile,        // the file is no project file of this program
  kProjectFileChanged,  // another program changed the project file meanwhile
  kWriteFailed,         // the report file cannot be written
  kReportFileChanged,   // the report file read back was changed or removed meanwhile
};

class ReportSink {
 public:
  virtual ~ReportSink() = default;
  // The text that follows what was handed on so far; `done` is the share of
  // the run's work done once it is (0 to 1).
  virtual void Text(const QString& text, double done) = 0;
  // The text handed on so far is void: it comes again from its beginning
  // (a file of another layout than expected is written anew as a whole).
  virtual void Restart() = 0;
  // The share of the work done, between two texts.
  virtual void Done(double done) = 0;
  // Whether the run is to stop (the user cancelled it).
  virtual bool Cancelled() const = 0;
};
