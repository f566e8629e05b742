#include "report/PagedReport.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <limits>

#include "services/HeapTuning.h"

namespace {

// The margins around the text of a page, as the report always had them.
constexpr qreal kPageMarginInches = 2.0 / 2.54;
// Pieces kept laid out for painting.
constexpr size_t kCachedChunks = 6;
// With Pieces::Keep: pieces laid out ahead of the page being painted.
constexpr int kKeptAhead = 12;

// The places between two rows of a table: halfway between the lowest text of
// one row and the highest of the next, on the cell borders.
void TableRowBreaks(QTextTable& table, QAbstractTextDocumentLayout& layout, std::vector<qreal>& breaks) {
  qreal previousBottom = -1;
  for (int row = 0; row < table.rows(); ++row) {
    qreal top = std::numeric_limits<qreal>::max();
    qreal bottom = std::numeric_limits<qreal>::lowest();
    for (int column = 0; column < table.columns(); ++column) {
      const QTextTableCell cell = table.cellAt(row, column);
      if (!cell.isValid() || cell.row() != row) continue;
      top = std::min(top, layout.blockBoundingRect(cell.firstCursorPosition().block()).top());
      bottom = std::max(bottom, layout.blockBoundingRect(cell.lastCursorPosition().block()).bottom());
    }
    if (top > bottom) continue;
    if (previousBottom >= 0) breaks.push_back((previousBottom + top) / 2);
    previousBottom = bottom;
  }
}

// Where a page may end in a laid-out piece: above and below each table and
// between its rows, and between the lines of the text around the tables.
std::vector<qreal> Breaks(QTextDocument& document) {
  std::vector<qreal> breaks;
  QAbstractTextDocumentLayout& layout = *document.documentLayout();
  for (QTextFrame::iterator it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
    if (QTextFrame* frame = it.currentFrame()) {
      const QRectF box = layout.frameBoundingRect(frame);
      breaks.push_back(box.top());
      if (auto* table = qobject_cast<QTextTable*>(frame)) TableRowBreaks(*table, layout, breaks);
      breaks.push_back(box.bottom());
      continue;
    }
    const QTextBlock block = it.currentBlock();
    const QRectF box = layout.blockBoundingRect(block);
    breaks.push_back(box.top());
    if (const QTextLayout* lines = block.layout()) {
      for (int i = 1; i < lines->lineCount(); ++i) breaks.push_back(box.top() + lines->lineAt(i).y());
    }
    breaks.push_back(box.bottom());
  }
  std::sort(breaks.begin(), breaks.end());
  breaks.erase(std::unique(breaks.begin(), breaks.end()), breaks.end());
  return breaks;
}

// The number below the text, at its right edge.
void PaintPageNumber(QPainter& painter, const PageGeometry& geometry, int page) {
  // A font of this painting's own, as the pieces have theirs: pages may be
  // painted on several threads at once.
  QFont font;
  font.setPixelSize(qRound(font.pointSizeF() * geometry.dpiY / 72.0));
  painter.save();
  painter.setFont(font);
  const QFontMetricsF metrics(font);
  const QString number = QString::number(page + 1);
  painter.setPen(Qt::black);
  painter.drawText(
      QPointF(geometry.page.width() - geometry.margins.right() - metrics.horizontalAdvance(number),
              geometry.page.height() - geometry.margins.bottom() + metrics.ascent() + 5.0 * geometry.dpiY / 72.0),
      number);
  painter.restore();
}

}  // namespace

PageGeometry PageGeometry::Of(QPagedPaintDevice& device) {
  if (device.pageLayout().margins(QPageLayout::Millimeter).isNull())
    device.setPageMargins(QMarginsF(2, 2, 2, 2), QPageLayout::Millimeter);
  PageGeometry geometry;
  geometry.page = QSizeF(device.width(), device.height());
  geometry.dpiX = device.logicalDpiX();
  geometry.dpiY = device.logicalDpiY();
  const qreal x = kPageMarginInches * geometry.dpiX;
  const qreal y = kPageMarginInches * geometry.dpiY;
  geometry.margins = QMarginsF(x, y, x, y);
  return geometry;
}

std::unique_ptr<LaidOutChunk> LaidOutChunk::Make(const QString& html, const PageGeometry& geometry) {
  auto chunk = std::make_unique<LaidOutChunk>();
  // The measures of the printer, without the printer: the layout is the same
  // on every thread and for every device of that resolution.
  chunk->device = QImage(1, 1, QImage::Format_RGB32);
  chunk->device.setDotsPerMeterX(qRound(geometry.dpiX / 0.0254));
  chunk->device.setDotsPerMeterY(qRound(geometry.dpiY / 0.0254));
  chunk->document = std::make_unique<QTextDocument>();
  QTextDocument& document = *chunk->document;
  document.setUndoRedoEnabled(false);
  document.setUseDesignMetrics(true);
  // A font of this document's own: copies of the application's font share
  // one cache of font engines, which the layout fills and is not safe to fill
  // from several threads at once. Every font of the document resolves
  // against this one.
  const QFont application = QGuiApplication::font();
  QFont font(application.families(), -1, application.weight(), application.italic());
  font.setPointSizeF(application.pointSizeF());
  document.setDefaultFont(font);
  // A name longer than the page is wide breaks where it must.
  QTextOption option = document.defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  document.setDefaultTextOption(option);
  document.setDocumentMargin(0);
  document.setHtml(html);
  document.documentLayout()->setPaintDevice(&chunk->device);
  document.setTextWidth(geometry.TextWidth());
  chunk->height = document.size().height();
  chunk->breaks = Breaks(document);
  return chunk;
}

LaidOutChunk::~LaidOutChunk() {
  // The document lays out against the device: it goes first.
  document.reset();
}

struct PagedReport::Shared {
  std::atomic<bool> cancelled{false};
  std::atomic<int> next{0};
  // Tasks handed to the pool and not yet ended.
  std::atomic<int> working{0};
  // Whether the memory goes back once the layout is done, not only when it
  // was cancelled: a print keeps it for the pages it paints meanwhile.
  bool giveBackAtEnd = true;
  // With Pieces::Keep: a slot for each piece that may wait laid out.
  QSemaphore room{kKeptAhead};

  // Takes the next piece; -1 once the layout was cancelled.
  int Take(bool keep) {
    if (keep) {
      while (!room.tryAcquire(1, 50)) {
        if (cancelled) return -1;
      }
    }
    const int index = next++;
    return cancelled ? -1 : index;
  }
  void Stop() {
    cancelled = true;
    room.release(kKeptAhead);
  }
  // A task's end, on its thread: the memory its layouts took goes back to the
  // system (a layout takes far more than the measures it leaves), each
  // thread's from its own arena, which no other thread can hand back, and
  // the last one's from every arena.
  void Ended() {
    const bool last = --working == 0;
    if (!giveBackAtEnd && !cancelled) return;
    if (last) {
      GiveFreedHeapBack();
    } else {
      GiveThreadHeapBack();
    }
  }
};

PagedReport::PagedReport(QStringList chunks, const PageGeometry& geometry, Pieces pieces, QObject* parent)
    : PagedReport(ReportPieces::Complete(std::move(chunks)), geometry, pieces, parent) {}

PagedReport::PagedReport(std::shared_ptr<ReportPieces> input, const PageGeometry& geometry, Pieces pieces,
                         QObject* parent)
    : QObject(parent),
      input_(std::move(input)),
      geometry_(geometry),
      shared_(std::make_shared<Shared>()),
      pieces_(pieces) {
  shared_->giveBackAtEnd = pieces == Pieces::Measure;
  pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PagedReport::~PagedReport() {
  shared_->Stop();
  input_->Wake();
  pool_.waitForDone();
}

void PagedReport::Start() {
  if (started_) return;
  started_ = true;
  emit Progress(0, ChunkCount());
  const bool whole = input_->state() == ReportPieces::State::kComplete;
  if (whole && ChunkCount() == 0) {
    Completed();
    return;
  }
  // Each thread lays out the next piece that no other has taken, as soon as
  // it is there.
  const int workers = whole ? std::min(pool_.maxThreadCount(), ChunkCount()) : pool_.maxThreadCount();
  const bool keep = pieces_ == Pieces::Keep;
  shared_->working += workers;
  for (int w = 0; w < workers; ++w) {
    pool_.start([this, keep, owner = thread(), input = input_, shared = shared_, geometry = geometry_] {
      const struct Ending {
        Shared& shared;
        ~Ending() { shared.Ended(); }
      } ending{*shared};
      for (int i = shared->Take(keep); i >= 0; i = shared->Take(keep)) {
        const std::optional<QString> text = input->Wait(i, shared->cancelled);
        if (!text) {
          QMetaObject::invokeMethod(this, &PagedReport::InputEnded, Qt::QueuedConnection);
          return;
        }
        std::shared_ptr<LaidOutChunk> chunk = LaidOutChunk::Make(*text, geometry);
        if (keep) {
          chunk->document->moveToThread(owner);
        } else {
          // Only the measures go back; the document goes with this thread.
          chunk->document.reset();
        }
        QMetaObject::invokeMethod(
            this, [this, i, chunk] { Measured(i, chunk); }, Qt::QueuedConnection);
      }
    });
  }
}

void PagedReport::Cancel() {
  if (complete_) return;
  cancelled_ = true;
  shared_->Stop();
  input_->Wake();
  // Pieces measured ahead of the flow, and with Pieces::Keep those laid out
  // for pages not yet painted, are of no use any more.
  waiting_.clear();
  kept_.clear();
  // With no worker left (a cancel before the first piece), nothing else
  // would give the memory back.
  if (shared_->working == 0) GiveFreedHeapBack();
}

bool PagedReport::IsWorking() const {
  return shared_->working > 0;
}

double PagedReport::LaidOutShare() const {
  if (complete_) return 1.0;
  return ChunksLaidOut() == 0 ? 0.0 : input_->ShareAt(ChunksLaidOut() - 1);
}

void PagedReport::Measured(int index, const std::shared_ptr<LaidOutChunk>& chunk) {
  if (cancelled_) return;
  waiting_[index] = chunk;
  for (auto it = waiting_.find(ChunksLaidOut()); it != waiting_.end(); it = waiting_.find(ChunksLaidOut())) {
    LaidOutChunk& measured = *it->second;
    breaks_.push_back(flowHeight_);
    for (const qreal y : measured.breaks) breaks_.push_back(flowHeight_ + y);
    flow_.push_back({flowHeight_, measured.height});
    flowHeight_ += measured.height;
    if (measured.document != nullptr) {
      measured.breaks = {};
      kept_.emplace(it->first, std::move(it->second));
    }
    waiting_.erase(it);
  }
  // The count is final once the report is whole.
  if (input_->state() == ReportPieces::State::kComplete && ChunksLaidOut() == ChunkCount()) {
    Completed();
    return;
  }
  const int pagesBefore = PageCount();
  Paginate();
  if (PageCount() != pagesBefore) emit PagesAdded(PageCount());
  emit Progress(ChunksLaidOut(), ChunkCount());
}

void PagedReport::InputEnded() {
  if (cancelled_ || complete_) return;
  if (input_->state() == ReportPieces::State::kComplete && ChunksLaidOut() == ChunkCount()) Completed();
}

void PagedReport::Completed() {
  complete_ = true;
  const int pagesBefore = PageCount();
  Paginate();
  if (PageCount() != pagesBefore) emit PagesAdded(PageCount());
  emit Progress(ChunksLaidOut(), ChunkCount());
  emit Finished();
}

void PagedReport::Paginate() {
  const qreal height = geometry_.TextHeight();
  qreal top = pages_.empty() ? 0 : pages_.back().bottom;
  // Up to the last piece laid out a page can end only where the flow may be
  // cut; a page with no such place is cut at its full height.
  while (top < flowHeight_ - 0.5) {
    const qreal limit = top + height;
    if (!complete_ && limit > flowHeight_) break;
    qreal bottom = std::min(limit, flowHeight_);
    if (limit < flowHeight_) {
      const auto it = std::upper_bound(breaks_.begin(), breaks_.end(), limit);
      if (it != breaks_.begin() && *std::prev(it) > top + 0.5) bottom = *std::prev(it);
    }
    pages_.push_back({top, bottom});
    top = bottom;
  }
}

void PagedReport::PageDone(int page) {
  if (page < 0 || page >= PageCount()) return;
  const qreal bottom = pages_[static_cast<size_t>(page)].bottom;
  for (auto it = kept_.begin(); it != kept_.end();) {
    const Placed& placed = flow_[static_cast<size_t>(it->first)];
    if (placed.top + placed.height > bottom) break;
    it = kept_.erase(it);
    shared_->room.release();
  }
}

LaidOutChunk& PagedReport::Chunk(int index) {
  return *SharedChunk(index);
}

std::shared_ptr<LaidOutChunk> PagedReport::SharedChunk(int index) {
  if (const auto kept = kept_.find(index); kept != kept_.end()) return kept->second;
  auto it = std::find_if(cache_.begin(), cache_.end(), [index](const auto& entry) { return entry.first == index; });
  if (it != cache_.end()) {
    std::rotate(it, std::next(it), cache_.end());
  } else {
    if (cache_.size() >= kCachedChunks) cache_.erase(cache_.begin());
    cache_.emplace_back(index, LaidOutChunk::Make(input_->At(index), geometry_));
  }
  return cache_.back().second;
}

void PagedReport::PaintPage(QPainter& painter, int page) {
  if (const PagePainting painting = PaintingOf(page)) painting(painter);
}

PagedReport::PagePainting PagedReport::PaintingOf(int page) {
  if (page < 0 || page >= PageCount()) return {};
  const Page bounds = pages_[static_cast<size_t>(page)];
  // The pieces on the page and where each begins in the flow.
  std::vector<std::pair<std::shared_ptr<LaidOutChunk>, qreal>> pieces;
  auto piece = std::upper_bound(flow_.begin(), flow_.end(), bounds.top,
                                [](qreal y, const Placed& placed) { return y < placed.top; });
  if (piece != flow_.begin()) --piece;
  for (; piece != flow_.end() && piece->top < bounds.bottom; ++piece) {
    if (piece->top + piece->height <= bounds.top) continue;
    pieces.emplace_back(SharedChunk(static_cast<int>(piece - flow_.begin())), piece->top);
  }
  return [pieces = std::move(pieces), bounds, geometry = geometry_, page](QPainter& painter) {
    const qreal width = geometry.TextWidth();
    const QRectF textArea(geometry.margins.left(), geometry.margins.top(), width, bounds.bottom - bounds.top);
    for (const auto& [chunk, top] : pieces) {
      const std::lock_guard<std::mutex> lock(chunk->painting);
      painter.save();
      // A table that runs on to the next page would paint its background
      // over the margins and the page number; only the text area shows.
      painter.setClipRect(textArea, painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
      painter.translate(textArea.left(), textArea.top() + top - bounds.top);
      QAbstractTextDocumentLayout::PaintContext context;
      context.clip = QRectF(0, bounds.top - top, width, bounds.bottom - bounds.top);
      context.palette.setColor(QPalette::Text, Qt::black);
      chunk->document->documentLayout()->draw(&painter, context);
      painter.restore();
    }
    PaintPageNumber(painter, geometry, page);
  };
}
