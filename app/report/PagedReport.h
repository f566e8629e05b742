// The report's pages, laid out piece by piece (ReportChunks) on worker
// threads while the window goes on answering the user. Each piece is laid out
// as one tall column of the page's text width; the pieces follow one another
// in one flow, which is cut into pages between lines and table rows. Only the
// heights and the places where the flow may be cut are kept; a page that is
// painted has its pieces laid out again (the last few are kept), so that the
// memory stays small however large the plant.
#pragma once

#include <QImage>
#include <QMarginsF>
#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "report/ReportPieces.h"

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

// A page as the paint device has it, in its pixels.
struct PageGeometry {
  QSizeF page;        // the area the device paints on
  QMarginsF margins;  // around the text, inside that area
  qreal dpiX = 96;
  qreal dpiY = 96;

  qreal TextWidth() const { return page.width() - margins.left() - margins.right(); }
  qreal TextHeight() const { return page.height() - margins.top() - margins.bottom(); }
  // The geometry of a printer or PDF file; a device without margins of its
  // own gets the small ones the report always had.
  static PageGeometry Of(QPagedPaintDevice& device);
};

// One piece laid out: the document and the device whose measures it takes.
struct LaidOutChunk {
  QImage device;
  std::unique_ptr<QTextDocument> document;
  // The height of the laid-out piece and the places (from its top) where a
  // page may end, ascending.
  qreal height = 0;
  std::vector<qreal> breaks;
  // Held while the piece is painted: a page painted on another thread may
  // share it with the page before or after.
  std::mutex painting;

  // Safe on any thread.
  static std::unique_ptr<LaidOutChunk> Make(const QString& html, const PageGeometry& geometry);
  ~LaidOutChunk();
};

class PagedReport : public QObject {
  Q_OBJECT

 public:
  // What is done with a piece once it is measured.
  enum class Pieces {
    // Let go: a page painted later lays its pieces out again (the preview,
    // which paints the few pages in sight).
    Measure,
    // Handed to this thread whole, for pages painted in order (printing): a
    // few pieces at most wait there, and a piece goes when PageDone passes it.
    Keep
  };

  PagedReport(QStringList chunks, const PageGeometry& geometry, Pieces pieces = Pieces::Measure,
              QObject* parent = nullptr);
  // The pieces as they come (ReportStream): each is laid out as soon as it
  // is there, and the layout is complete once the report is.
  PagedReport(std::shared_ptr<ReportPieces> input, const PageGeometry& geometry, Pieces pieces = Pieces::Measure,
              QObject* parent = nullptr);
  ~PagedReport() override;

  // Lays the pieces out in the background; the pages come in order.
  void Start();
  // Stops laying out: no further piece is begun, the pieces being laid out
  // are let go as soon as their worker is done with them, and the memory the
  // layout took goes back to the system. The pages found so far stay.
  void Cancel();
  // Whether a worker is still reading, cutting or laying out a piece (it
  // finishes the piece it has begun after Cancel).
  bool IsWorking() const;
  bool IsComplete() const { return complete_; }
  bool IsCancelled() const { return cancelled_; }

  int PageCount() const { return static_cast<int>(pages_.size()); }
  // The pieces there so far.
  int ChunkCount() const { return input_->Count(); }
  // The pieces, as they came: what the pages show, whatever became of the
  // file they were read from since.
  const std::shared_ptr<ReportPieces>& Input() const { return input_; }
  int ChunksLaidOut() const { return static_cast<int>(flow_.size()); }
  // The share of the run's work that the pieces laid out stand for (0 to 1).
  double LaidOutShare() const;
  const PageGeometry& Geometry() const { return geometry_; }

  // Paints a page that PageCount() includes on a painter whose coordinates
  // are the device pixels of Geometry(): its text inside the margins and its
  // number.
  void PaintPage(QPainter& painter, int page);
  // The painting of such a page, holding the pieces it needs: it may run on
  // any thread, after this object has let go of them or is gone.
  using PagePainting = std::function<void(QPainter& painter)>;
  PagePainting PaintingOf(int page);
  // A piece laid out on this thread, for painting (or for tests).
  LaidOutChunk& Chunk(int index);
  // With Pieces::Keep: the page is printed, skipped or its painting taken
  // (PaintingOf, which holds what it needs); the pieces that end on it are
  // let go.
  void PageDone(int page);

 signals:
  void Progress(int chunksLaidOut, int chunkCount);
  void PagesAdded(int pageCount);
  void Finished();

 private:
  struct Placed {
    qreal top = 0;
    qreal height = 0;
  };

  struct Page {
    qreal top = 0;
    qreal bottom = 0;
  };
  struct Shared;

  void Measured(int index, const std::shared_ptr<LaidOutChunk>& chunk);
  // A layout thread found that no piece comes any more.
  void InputEnded();
  void Completed();
  void Paginate();

  std::shared_ptr<ReportPieces> input_;
  PageGeometry geometry_;
  std::shared_ptr<Shared> shared_;
  Pieces pieces_;
  QThreadPool pool_;
  bool started_ = false;
  bool complete_ = false;
  bool cancelled_ = false;
  // Pieces measured out of order, until those before them are in.
  std::map<int, std::shared_ptr<LaidOutChunk>> waiting_;
  // With Pieces::Keep: the pieces handed over and not yet let go.
  std::map<int, std::shared_ptr<LaidOutChunk>> kept_;
  // The pieces laid out, in order, in one flow, and every place where the
  // flow may be cut.
  std::vector<Placed> flow_;
  qreal flowHeight_ = 0;
  std::vector<qreal> breaks_;
  std::vector<Page> pages_;
  // The pieces laid out on this thread, the most recently used last.
  std::vector<std::pair<int, std::shared_ptr<LaidOutChunk>>> cache_;

  std::shared_ptr<LaidOutChunk> SharedChunk(int index);
};
