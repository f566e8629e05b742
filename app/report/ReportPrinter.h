// Printing of the project report: the print dialog in which the user chooses
// the printer (or a PDF file), then the pages, painted as they are laid out
// while the program goes on answering; a progress window with Cancel shows
// when that takes longer than a second. Tests answer the print dialog through
// SetPrintDialogHandler, so that nothing blocks offscreen.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

namespace ReportPrinter {

// The print dialog: true when the user confirmed it, with the printer set up
// as chosen.
using DialogHandler = std::function<bool(QPrinter& printer, QWidget* owner)>;
// nullptr: the platform's print dialog.
void SetPrintDialogHandler(DialogHandler handler);

// Asks the print dialog and prints the report's pieces (ReportChunks), each
// page with its number, the pages the dialog chose. `title` names the print
// job. True when every page was printed. A print into a file writes the file
// under another name and gives it its own only when complete, so that a
// cancelled or failed print leaves no part of a file.
bool Print(const QStringList& chunks, const QString& title, QWidget* owner);

}  // namespace ReportPrinter
