// What an install of several GSD files did with each file, told once at its
// end: installed, replaced, kept or not installed (and why), what the user
// should know of a file (an ident number that another installed file has
// too), and a summary line.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class GsdInstallReport {
 public:
  enum class Outcome { kInstalled, kReplaced, kKept, kRefused };

  void Installed(const QString& file) { Add(file, Outcome::kInstalled, {}); }
  void Replaced(const QString& file) { Add(file, Outcome::kReplaced, {}); }
  void Kept(const QString& file) { Add(file, Outcome::kKept, {}); }
  // `reason`: why, as the message box of a single file would say it.
  void Refused(const QString& file, const QString& reason) { Add(file, Outcome::kRefused, reason.trimmed()); }
  // A note on the file's outcome told last; none told: no note.
  void Note(const QString& file, const QString& note);
  // A note that warns: the report is then told as a warning.
  void Warning(const QString& file, const QString& warning);
  bool HasWarnings() const { return warned_; }

  bool IsEmpty() const { return entries_.isEmpty(); }
  int Count(Outcome outcome) const;
  // One paragraph per file in the order of the install, then the summary.
  QString Text() const;

 private:
  struct Entry {
    QString file;
    Outcome outcome = Outcome::kInstalled;
    QString reason;
    QStringList notes;
  };
  void Add(const QString& file, Outcome outcome, const QString& reason);
  QList<Entry> entries_;
  bool warned_ = false;
};

// The note on a GSD file whose ident number (decimal, as the engine answers
// it) other installed files have too: their names, and what the catalog
// shows of them: an entry for each, told apart by their tool tips, or, where
// the file has no entry of its own (a master file whose model an installed
// one names already), the entries there are, of `shownBy`.
QString SharedIdentNote(const QString& ident, const QStringList& others, const QStringList& shownBy = {});

// Tells why `file` was not installed: in `report` when an install of several
// files collects its outcomes, else in a box of `boxText` (none when empty).
void TellRefusal(GsdInstallReport* report, const QString& file, const QString& reason, const QString& boxText,
                 int style, const QString& title);
