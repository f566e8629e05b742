/*
 * Gathers what became of each file in an install of several and turns it into one text for the
 * user. Notes attach to an entry already there, so a file's outcome has to be told before its
 * notes. The free functions word the note on a shared ident number and send a refusal to the
 * report or to a message box.
 */
#include "catalog/CatalogInstallReport.h"

#include <QStringList>

#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

constexpr QChar kCR = QChar(13);

QString OutcomeText(GsdInstallReport::Outcome outcome) {
  switch (outcome) {
    case GsdInstallReport::Outcome::kInstalled:
      return LngText("/InstallReport/Installed");
    case GsdInstallReport::Outcome::kReplaced:
      return LngText("/InstallReport/Replaced");
    case GsdInstallReport::Outcome::kKept:
      return LngText("/InstallReport/Kept");
    case GsdInstallReport::Outcome::kRefused:
      return LngText("/InstallReport/Refused");
  }
  return {};
}

}  // namespace

void GsdInstallReport::Add(const QString& file, Outcome outcome, const QString& reason) {
  entries_.append({file, outcome, reason, {}});
}

void GsdInstallReport::Note(const QString& file, const QString& note) {
  // Searched from the end, so that a file told twice gets the note on its latest outcome.
  for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
    if (it->file != file) continue;
    it->notes.append(note);
    return;
  }
}

void GsdInstallReport::Warning(const QString& file, const QString& warning) {
  // The flag below is set even when no entry takes the text.
  Note(file, warning);
  warned_ = true;
}

int GsdInstallReport::Count(Outcome outcome) const {
  int count = 0;
  for (const Entry& entry : entries_) count += entry.outcome == outcome ? 1 : 0;
  return count;
}

QString GsdInstallReport::Text() const {
  QStringList paragraphs;
  for (const Entry& entry : entries_) {
    QString text = entry.file + QStringLiteral(": ") + OutcomeText(entry.outcome);
    if (!entry.reason.isEmpty()) text += kCR + entry.reason;
    for (const QString& note : entry.notes) text += kCR + note;
    paragraphs.append(text);
  }
  // The counts fill the placeholders by rising number, so their order here must match the language
  // text.
  paragraphs.append(LngText("/InstallReport/Summary")
                        .arg(Count(Outcome::kInstalled))
                        .arg(Count(Outcome::kReplaced))
                        .arg(Count(Outcome::kKept))
                        .arg(Count(Outcome::kRefused)));
  return paragraphs.join(QString(kCR) + kCR);
}

QString SharedIdentNote(const QString& ident, const QStringList& others, const QStringList& shownBy) {
  bool ok = false;
  // Text that is no number, or a negative one, is shown as it came; 2827 becomes 0x0B0B, padded to
  // four digits.
  const qlonglong number = ident.toLongLong(&ok);
  // Ident numbers are written in hexadecimal, as GSD files and device
  // plates have them.
  const QString shown =
      ok && number >= 0
          ? QStringLiteral("0x") + QString::number(number, 16).toUpper().rightJustified(4, QLatin1Char('0'))
          : ident;
  const QString named = others.join(QStringLiteral(", "));
  if (!shownBy.isEmpty())
    return LngText("/InstallReport/SharedIdentOneEntry").arg(shown, named, shownBy.join(QStringLiteral(", ")));
  return LngText("/InstallReport/SharedIdent").arg(shown, named);
}

// With a report, boxText, style and title go unused and no box interrupts the install.
void TellRefusal(GsdInstallReport* report, const QString& file, const QString& reason, const QString& boxText,
                 int style, const QString& title) {
  if (report != nullptr) {
    report->Refused(file, reason);
  } else if (!boxText.isEmpty()) {
    MsgBox(boxText, style, title);
  }
}
