#include "report/ReportPrinter.h"

#include <malloc.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <climits>

#include "report/BatchedPage.h"
#include "report/PagedReport.h"
#include "services/TrellanXml.h"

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

// The PDF and print engines build every page in fresh buffers of a few
// hundred kilobytes and free them again. The allocator would hand each back to
// the system and take it again for the next page, paying a page fault for
// every 4 KB each time (dear on virtual machines: it more than doubled the
// time of a print). Once a print has run, freed memory stays with the process
// up to this much.
void KeepFreedMemory() {
  static const bool done = [] {
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 64 << 20);
    return true;
  }();
  Q_UNUSED(done);
}

// Painting runs in slices of this length between turns of the event loop.
constexpr int kSliceMs = 40;
constexpr int kProgressSteps = 1000;

// One print run: pages are painted in order as the report lays them out, in
// short slices from a nested event loop, so that the windows keep answering
// and Cancel is heard.
class PrintRun : public QObject {
 public:
  PrintRun(PagedReport& report, QPrinter& printer, QWidget* owner)
      : report_(report), printer_(printer), progress_(owner) {
    QString label = Lng(QStringLiteral("/Print")).value_or(QString());
    label.remove(QLatin1Char('@'));
    if (label.endsWith(QLatin1String("..."))) label.chop(3);
    progress_.setObjectName(QStringLiteral("PrintProgress"));
    progress_.setLabelText(label);
    progress_.setCancelButtonText(LngText("/CmdCancel"));
    progress_.setWindowModality(Qt::WindowModal);
    progress_.setRange(0, kProgressSteps);
    progress_.setMinimumDuration(1000);
    progress_.setAutoClose(false);
    progress_.setAutoReset(false);
    progress_.setValue(0);
    tick_.setInterval(0);
    connect(&tick_, &QTimer::timeout, this, &PrintRun::PaintSlice);
    connect(&report_, &PagedReport::PagesAdded, &tick_, qOverload<>(&QTimer::start));
    connect(&report_, &PagedReport::Finished, &tick_, qOverload<>(&QTimer::start));
    connect(&progress_, &QProgressDialog::canceled, this, &PrintRun::Cancel);
  }

  // True when every page asked for was printed.
  bool Exec() {
    QPainter painter;
    if (!painter.begin(&printer_)) return false;
    painter_ = &painter;
    if (const QPageRanges ranges = printer_.pageRanges(); !ranges.isEmpty()) {
      first_ = std::max(1, ranges.firstPage());
      last_ = ranges.lastPage();
    }
    report_.Start();
    tick_.start();
    loop_.exec();
    tick_.stop();
    if (!done_) printer_.abort();
    painter.end();
    painter_ = nullptr;
    progress_.hide();
    return done_;
  }

 private:
  void PaintSlice() {
    if (progress_.wasCanceled()) {
      Cancel();
      return;
    }
    QElapsedTimer slice;
    slice.start();
    while (slice.elapsed() < kSliceMs) {
      const bool pastEnd = next_ > last_ || (report_.IsComplete() && next_ > report_.PageCount());
      if (pastEnd) {
        done_ = !report_.IsCancelled();
        loop_.quit();
        return;
      }
      if (next_ > report_.PageCount()) {
        // Waits for the layout to find the next page.
        tick_.stop();
        break;
      }
      if (next_ >= first_) {
        if (next_ > first_ && !printer_.newPage()) {
          loop_.quit();
          return;
        }
        // Through a device that hands the cells' many fills over together.
        BatchedPageDevice page(*painter_);
        QPainter batched(&page);
        report_.PaintPage(batched, next_ - 1);
      }
      report_.PageDone(next_ - 1);
      ++next_;
    }
    ShowProgress();
  }

  void ShowProgress() {
    // Until the layout is complete, the whole is estimated from the pieces
    // laid out so far.
    const int laidOut = std::max(1, report_.ChunksLaidOut());
    const double pages = report_.IsComplete()
                             ? report_.PageCount()
                             : static_cast<double>(report_.PageCount()) * report_.ChunkCount() / laidOut;
    const double wanted = std::max(1.0, std::min<double>(pages, last_) - first_ + 1);
    const int done = std::max(0, next_ - first_);
    progress_.setValue(std::clamp(static_cast<int>(kProgressSteps * done / wanted), 0, kProgressSteps - 1));
  }

  void Cancel() {
    report_.Cancel();
    loop_.quit();
  }

  PagedReport& report_;
  QPrinter& printer_;
  QProgressDialog progress_;
  QEventLoop loop_;
  QTimer tick_;
  QPainter* painter_ = nullptr;
  int first_ = 1;
  int last_ = INT_MAX;
  int next_ = 1;
  bool done_ = false;
};

}  // namespace

void SetPrintDialogHandler(DialogHandler handler) {
  Handler() = std::move(handler);
}

bool Print(const QStringList& chunks, const QString& title, QWidget* owner) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(title);
  const bool confirmed = Handler() ? Handler()(printer, owner) : AskPlatformDialog(printer, owner);
  if (!confirmed) return false;

  const QString target = printer.outputFileName();
  const QString partial = target.isEmpty() ? QString() : target + QStringLiteral(".part");
  if (!partial.isEmpty()) {
    QFile::remove(partial);
    printer.setOutputFileName(partial);
  }
  KeepFreedMemory();
  PagedReport report(chunks, PageGeometry::Of(printer), PagedReport::Pieces::Keep);
  const bool printed = PrintRun(report, printer, owner).Exec();
  if (partial.isEmpty()) return printed;
  if (printed && (!QFile::exists(target) || QFile::remove(target)) && QFile::rename(partial, target)) return true;
  QFile::remove(partial);
  return false;
}

}  // namespace ReportPrinter
