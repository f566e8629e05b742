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
#include <optional>

namespace ReportChunks {

// The text of an HTML file, in the character set its head names (UTF-8 when
// it names none), prepared for the document layout. nullopt when the file
// cannot be read, or another program changed it while it was read.
std::optional<QString> ReadHtml(const QString& path);

// The title in the head of an HTML text, as plain text.
QString Title(const QString& html);

// The pieces of a report text. A piece ends after a table that closes at the
// top level of the text, once it holds at least `targetChars` characters;
// a table at the top level that runs on for several times that is cut
// between two of its rows, and goes on in the next piece. A text without
// such places stays one piece. Rows of links with more than a few cells (the
// index of a master system's slaves) are split into rows of a few cells, so
// that they fit the page. Nothing (no piece) once `cancelled` is set.
QStringList Split(const QString& html, qsizetype targetChars, const std::atomic<bool>* cancelled = nullptr);

}  // namespace ReportChunks
