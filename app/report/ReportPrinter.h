// Printing of the project report: the report file as a paged document, the
// print dialog in which the user chooses the printer (or a PDF file), and the
// pages. Tests answer the print dialog through SetPrintDialogHandler, so that
// nothing blocks offscreen.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrinter;
class QTextDocument;
class QWidget;

namespace ReportPrinter {

// Reads an HTML file into a document, in the character set its head names
// (UTF-8 when it names none). False when the file cannot be read; the
// document is then empty.
bool LoadHtml(const QString& path, QTextDocument& document);

// The print dialog: true when the user confirmed it, with the printer set up
// as chosen.
using DialogHandler = std::function<bool(QPrinter& printer, QWidget* owner)>;
// nullptr: the platform's print dialog.
void SetPrintDialogHandler(DialogHandler handler);

// Asks the print dialog and prints the document's pages. True when printed.
bool Print(QTextDocument& document, QWidget* owner);

// Paints the document's pages on the device (a printer, the preview, a PDF
// file), each with its page number, the text of a page kept inside its margins.
void PrintPages(const QTextDocument& document, QPagedPaintDevice* device);

}  // namespace ReportPrinter
