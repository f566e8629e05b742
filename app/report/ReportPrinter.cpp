#include "report/ReportPrinter.h"

#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QUrl>

namespace ReportPrinter {

namespace {

DialogHandler& Handler() {
  static DialogHandler handler;
  return handler;
}

bool AskPlatformDialog(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  return dialog.exec() == QDialog::Accepted;
}

}  // namespace

bool LoadHtml(const QString& path, QTextDocument& document) {
  document.clear();
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
  QString text = decoder.isValid() ? decoder.decode(bytes) : QString::fromUtf8(bytes);
  // Browsers size a table of width 0% to its content; the document layout
  // takes the width literally and would squeeze every column to a letter.
  static const QRegularExpression zeroWidth(QStringLiteral("(<TABLE[^>]*?)\\s+width\\s*=\\s*['\"]?0%['\"]?"),
                                            QRegularExpression::CaseInsensitiveOption);
  text.replace(zeroWidth, QStringLiteral("\\1"));
  // Relative links and pictures resolve against the report's folder.
  document.setBaseUrl(QUrl::fromLocalFile(QFileInfo(path).absolutePath() + QLatin1Char('/')));
  document.setHtml(text);
  return true;
}

void SetPrintDialogHandler(DialogHandler handler) {
  Handler() = std::move(handler);
}

bool Print(QTextDocument& document, QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(document.metaInformation(QTextDocument::DocumentTitle));
  const bool confirmed = Handler() ? Handler()(printer, owner) : AskPlatformDialog(printer, owner);
  if (!confirmed) return false;
  document.print(&printer);
  return true;
}

}  // namespace ReportPrinter
