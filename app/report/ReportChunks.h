// The report file cut into pieces that are laid out one at a time. The file
// itself is one long HTML text whose sections leave their CENTER and FONT
// tags open; laid out as a whole it takes minutes and a great deal of memory
// for a large plant. Each piece here is a whole HTML text of its own: it
// starts with the formatting that is open where it begins in the file, so
// that it looks as it would in the whole document.
#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "report/ReportSink.h"

namespace ReportChunks {

// Reads an HTML file a part at a time, in the character set its head names
// (UTF-8 when it names none), and hands its text on to `sink` as it goes.
// kReportFileChanged when the file cannot be read, or another program changed
// it while it was read (the text handed on is then void).
ReportOutcome Read(const QString& path, ReportSink& sink);

// The whole text of such a file; nullopt where Read fails.
std::optional<QString> ReadHtml(const QString& path);

// The title in the head of an HTML text, as plain text.
QString Title(const QString& html);

// Cuts a report text that comes in parts into the pieces Split gives for the
// whole of it.
class Cutter {
 public:
  // A piece, and how far into the part just fed it ends (0 to 1).
  using Piece = std::function<void(const QString& piece, double intoPart)>;
  explicit Cutter(qsizetype targetChars, const std::atomic<bool>* cancelled = nullptr);
  ~Cutter();
  Cutter(const Cutter&) = delete;
  Cutter& operator=(const Cutter&) = delete;

  // The next part of the text: the pieces it completes go to `piece`. A tag
  // that the part leaves open waits for the next.
  void Feed(QStringView part, const Piece& piece);
  // The text has ended: its last piece.
  void Finish(const Piece& piece);

 private:
  class Splitter;
  std::unique_ptr<Splitter> splitter_;
};

// The pieces of a report text. A piece ends after a table that closes at the
// top level of the text, once it holds at least `targetChars` characters;
// a table at the top level that runs on for several times that is cut
// between two of its rows, and goes on in the next piece. A text without
// such places stays one piece. Rows of links with more than a few cells (the
// index of a master system's slaves) are split into rows of a few cells, so
// that they fit the page, and a table of width 0% is sized to its content.
// Nothing (no piece) once `cancelled` is set.
QStringList Split(const QString& html, qsizetype targetChars, const std::atomic<bool>* cancelled = nullptr);

}  // namespace ReportChunks
