#include "report/ReportPrinter.h"

#include <malloc.h>

#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFile>
#include <QPageRanges>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <deque>

#include "mainwindow/TreLLAN.h"
#include "report/PagedReport.h"
#include "report/RecordedPage.h"
#include "services/TrellanXml.h"

namespace ReportPrinter {

namespace {

DialogHandler& Handler() {
  static DialogHandler handler;
  return handler;
}

// Centres a window on the main window, inside the screen's free area, as it
// shows: its size is final only then (the print dialog lays out its parts
// anew each time it shows).
class CentreOnMainWindowAtShow : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = qobject_cast<QWidget*>(watched);
    const QWidget* main = TreLLAN::Instance();
    if (event->type() != QEvent::Show || event->spontaneous() || window == nullptr || main == nullptr ||
        !main->isVisible())
      return false;
    // The window's frame is not known before it shows: the main window's
    // stands in for it.
    QRect placed(QPoint(), window->size() + main->frameGeometry().size() - main->size());
    placed.moveCenter(main->frameGeometry().center());
    if (const QScreen* screen = main->screen()) {
      const QRect free = screen->availableGeometry();
      placed.moveLeft(std::max(free.left(), std::min(placed.left(), free.right() + 1 - placed.width())));
      placed.moveTop(std::max(free.top(), std::min(placed.top(), free.bottom() + 1 - placed.height())));
    }
    // Moved before it is mapped: the dialog then leaves its place alone.
    window->move(placed.topLeft());
    return false;
  }
};

bool AskPlatformDialog(QPrinter& printer, QWidget* owner) {
  QPrintDialog dialog(&printer, owner);
  // Its owner, the report window, is hidden when the bus view prints, and
  // the dialog would open over the place that window has never shown at.
  CentreOnMainWindowAtShow placing;
  dialog.installEventFilter(&placing);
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
// Pages recorded ahead of the one being printed, at most: a page takes some
// tens of kilobytes recorded, and the pieces it needs stay until it is.
constexpr int kRecordedAhead = 192;

// A page painted on a worker thread, waiting to be printed.
struct PageToPrint {
  explicit PageToPrint(const PageGeometry& geometry) : recording(geometry) {}
  RecordedPage recording;
  std::atomic<bool> ready{false};
  // Outside the pages asked for: nothing is printed.
  bool skipped = false;
};

// One print run: pages are painted in order as the report lays them out, in
// short slices from a nested event loop, so that the windows keep answering
// and Cancel is heard. Walking the laid-out text takes most of a page's
// painting: worker threads do it ahead, each page recorded, and the printer
// only replays the recordings in order.
class PrintRun : public QObject {
 public:
  PrintRun(PagedReport& report, QPrinter& printer, QWidget* owner)
      : report_(report), printer_(printer), progress_(owner) {
    recorders_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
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
    // The owner closing (its project closes) stops the print as Cancel does.
    if (owner != nullptr) owner->installEventFilter(this);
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
    *stopped_ = true;
    recorders_.clear();
    recorders_.waitForDone();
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
    Record();
    while (slice.elapsed() < kSliceMs) {
      const bool pastEnd = next_ > last_ || (report_.IsComplete() && next_ > report_.PageCount());
      if (pastEnd) {
        done_ = !report_.IsCancelled();
        loop_.quit();
        return;
      }
      if (recorded_.empty() || !recorded_.front()->ready) {
        // Waits for the layout to find the next page, or for its recording.
        tick_.stop();
        break;
      }
      if (!recorded_.front()->skipped) {
        if (next_ > first_ && !printer_.newPage()) {
          loop_.quit();
          return;
        }
        recorded_.front()->recording.Replay(*painter_, fonts_);
      }
      recorded_.pop_front();
      ++next_;
      Record();
    }
    ShowProgress();
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Close) Cancel();
    return QObject::eventFilter(watched, event);
  }

  // Hands the pages laid out to the worker threads, up to the window ahead.
  void Record() {
    while (recording_ <= report_.PageCount() && recording_ <= last_ && recording_ - next_ < kRecordedAhead) {
      auto page = std::make_shared<PageToPrint>(report_.Geometry());
      page->skipped = recording_ < first_;
      recorded_.push_back(page);
      if (page->skipped) {
        page->ready = true;
      } else {
        recorders_.start([page, painting = report_.PaintingOf(recording_ - 1), stopped = stopped_, tick = &tick_] {
          if (!*stopped) page->recording.Record(painting);
          page->ready = true;
          QMetaObject::invokeMethod(tick, qOverload<>(&QTimer::start), Qt::QueuedConnection);
        });
      }
      // The recording holds the pieces it needs; the report may let go.
      report_.PageDone(recording_ - 1);
      ++recording_;
    }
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
    *stopped_ = true;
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
  // The next page handed to a worker thread, and those handed over and not
  // yet printed, from next_ on.
  int recording_ = 1;
  std::deque<std::shared_ptr<PageToPrint>> recorded_;
  RecordedPage::Fonts fonts_;
  std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
  bool done_ = false;
  // Last: its threads end before anything they use.
  QThreadPool recorders_;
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
