#include "report/ReportPrinter.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextDocument>
#include <QTextFrame>
#include <QUrl>

#include <algorithm>
#include <memory>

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

// The document layout's own measure, in which the page margins are given.
constexpr qreal kLayoutDpi = 96.0;
// The margins around the text of a page, as the document's own printing has them.
constexpr qreal kPageMarginCm = 2.0;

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
  PrintPages(document, &printer);
  return true;
}

void PrintPages(const QTextDocument& document, QPagedPaintDevice* device) {
  if (device == nullptr) return;
  const QMarginsF deviceMargins = device->pageLayout().margins(QPageLayout::Millimeter);
  if (deviceMargins.isNull()) device->setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  QPainter painter(device);
  if (!painter.isActive()) return;

  // The pages are laid out on a copy, so that the shown document keeps its
  // own layout.
  std::unique_ptr<QTextDocument> paged(document.clone());
  paged->documentLayout()->setPaintDevice(device);
  const qreal margin = kPageMarginCm / 2.54 * kLayoutDpi;
  QTextFrameFormat frame = paged->rootFrame()->frameFormat();
  frame.setMargin(margin);
  paged->rootFrame()->setFrameFormat(frame);
  const QRectF body(0, 0, device->width(), device->height());
  paged->setPageSize(body.size());
  const qreal scaleX = device->logicalDpiX() / kLayoutDpi;
  const qreal scaleY = device->logicalDpiY() / kLayoutDpi;
  const QMarginsF textMargins(margin * scaleX, margin * scaleY, margin * scaleX, margin * scaleY);
  const QPointF pageNumberPos(body.width() - textMargins.right(),
                              body.height() - textMargins.bottom() +
                                  QFontMetricsF(paged->defaultFont(), device).ascent() +
                                  5.0 * device->logicalDpiY() / 72.0);

  int fromPage = 1;
  int toPage = paged->pageCount();
  if (const QPageRanges ranges = device->pageRanges(); !ranges.isEmpty()) {
    fromPage = std::max(1, ranges.firstPage());
    toPage = std::min(toPage, ranges.lastPage());
  }
  for (int page = fromPage; page <= toPage; ++page) {
    if (page > fromPage && !device->newPage()) return;
    painter.save();
    painter.translate(body.left(), body.top() - (page - 1) * body.height());
    const QRectF view(0, (page - 1) * body.height(), body.width(), body.height());
    // A table that runs on to the next page would paint its background over
    // the margins and the page number; only the text area of the page shows.
    const QRectF textArea = view.marginsRemoved(textMargins);
    painter.setClipRect(textArea);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = textArea;
    context.palette.setColor(QPalette::Text, Qt::black);
    paged->documentLayout()->draw(&painter, context);
    painter.setClipping(false);
    painter.setFont(paged->defaultFont());
    const QString number = QString::number(page);
    painter.drawText(
        QPointF(pageNumberPos.x() - painter.fontMetrics().horizontalAdvance(number), pageNumberPos.y() + view.top()),
        number);
    painter.restore();
  }
}

}  // namespace ReportPrinter
