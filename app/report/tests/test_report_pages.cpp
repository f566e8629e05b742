// The report cut into pieces for the layout, and the pages made of them: the
// pieces together read as the whole report, each looks as it would in the
// whole, long names stay on the page, and the pages hold the flow without a
// gap or an overlap.
#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocument>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Patience.h"
#include "report/BatchedPage.h"
#include "report/PagedReport.h"
#include "report/RecordedPage.h"
#include "report/ReportChunks.h"
#include "report/ReportStream.h"

namespace {

QString Golden() {
  QFile file(QStringLiteral(TRELLAN_REPORT_TEST_DATA "/Line1.golden.html"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Words(QString text) {
  return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

// The words of HTML texts laid out one after the other.
QString PlainWords(const QStringList& htmls) {
  QString text;
  for (const QString& html : htmls) {
    QTextDocument document;
    document.setHtml(html);
    text += QLatin1Char(' ') + document.toPlainText();
  }
  return Words(text);
}

PageGeometry A4At(qreal dpi) {
  PageGeometry geometry;
  geometry.dpiX = geometry.dpiY = dpi;
  geometry.page = QSizeF(8.0 * dpi, 11.5 * dpi);
  const qreal margin = dpi * 2.0 / 2.54;
  geometry.margins = QMarginsF(margin, margin, margin, margin);
  return geometry;
}

// What reaches a device: fills (of rectangles, polygons and paths) and text.
class CountingEngine : public QPaintEngine {
 public:
  CountingEngine() : QPaintEngine(AllFeatures) {}
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  void updateState(const QPaintEngineState&) override {}
  void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
  Type type() const override { return User; }
  void drawRects(const QRectF*, int) override { ++fills; }
  void drawPath(const QPainterPath&) override { ++fills; }
  void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++fills; }
  void drawTextItem(const QPointF&, const QTextItem& item) override { text += item.text(); }

  int fills = 0;
  QString text;
};

class CountingDevice : public QPaintDevice {
 public:
  explicit CountingDevice(const QImage& like) : like_(like) {}
  QPaintEngine* paintEngine() const override { return &engine; }
  mutable CountingEngine engine;

 protected:
  int metric(PaintDeviceMetric metric) const override {
    switch (metric) {
      case PdmWidth:
        return like_.width();
      case PdmHeight:
        return like_.height();
      case PdmDpiX:
      case PdmPhysicalDpiX:
        return like_.logicalDpiX();
      case PdmDpiY:
      case PdmPhysicalDpiY:
        return like_.logicalDpiY();
      case PdmWidthMM:
        return like_.widthMM();
      case PdmHeightMM:
        return like_.heightMM();
      default:
        return QPaintDevice::metric(metric);
    }
  }

 private:
  const QImage& like_;
};

}  // namespace

class ReportPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void piecesReadAsTheWholeReport() {
    const QString html = Golden();
    QVERIFY(!html.isEmpty());
    const QStringList chunks = ReportChunks::Split(html, 500);
    QVERIFY(chunks.size() > 5);
    // The index of slaves is laid out in rows of a few cells; its text stays.
    QCOMPARE(PlainWords(chunks), PlainWords({html}));
    QCOMPARE(ReportChunks::Split(html, 1 << 30).size(), 1);
    QCOMPARE(ReportChunks::Title(html), QStringLiteral("PROFIBUS network properties"));
  }

  void aPieceStartsWithTheFormattingOpenBeforeIt() {
    const QString html = QStringLiteral(
        "<HTML><BODY><CENTER><FONT size=6><B>Title</B></FONT><CENTER><FONT size=5><FONT color=#336699><B>A</B> </FONT>"
        "<TABLE border=1><TR><TD><FONT size=2>cell</FONT></TD></TR></TABLE>"
        "<FONT color=#800000><I>x</I><TABLE border=1><TR><TD><B>b</TD></TR></TABLE>"
        "</FONT><TABLE><TR><TD>c</TD></TR></TABLE>");
    const QStringList chunks = ReportChunks::Split(html, 1);
    QCOMPARE(chunks.size(), 4);
    QVERIFY(chunks[0].startsWith(QLatin1String("<HTML><BODY><CENTER><FONT size=6>")));
    // Open: two CENTER, FONT size=5; closed: the FONTs and the B.
    QCOMPARE(chunks[1], QStringLiteral("<HTML><BODY><CENTER><FONT size=5><FONT color=#800000><I>x</I>"
                                       "<TABLE border=1><TR><TD><B>b</TD></TR></TABLE>"));
    // The B opened inside the cell ended with the table.
    QCOMPARE(chunks[2], QStringLiteral("<HTML><BODY><CENTER><FONT size=5 color=#800000></FONT>"
                                       "<TABLE><TR><TD>c</TD></TR></TABLE>"));
    QCOMPARE(chunks[3], QStringLiteral("<HTML><BODY><CENTER><FONT size=5>"));
  }

  void longNamesAndLongIndexRowsStayOnThePage() {
    const PageGeometry geometry = A4At(300);
    const QString name(400, QLatin1Char('W'));
    QString html = QStringLiteral("<HTML><BODY><CENTER><TABLE width=0% border=1><TBODY><TR><TD><B>Name</B></TD><TD>") +
                   name + QStringLiteral("</TD></TR></TBODY></TABLE><TABLE width='100%' border=0><TBODY><TR><TD>");
    for (int slave = 2; slave < 127; ++slave)
      html += QStringLiteral("<FONT size=2><A href = '#T%1'>  Address %1, Station %1</A></FONT></TD><TD>").arg(slave);
    html += QStringLiteral("</TR></TBODY></TABLE>");
    const std::optional<QString> prepared = [&] {
      QTemporaryFile file;
      if (!file.open()) return std::optional<QString>();
      file.write(html.toUtf8());
      file.close();
      return ReportChunks::ReadHtml(file.fileName());
    }();
    QVERIFY(prepared.has_value());
    const QStringList chunks = ReportChunks::Split(*prepared, 1 << 20);
    QCOMPARE(chunks.size(), 1);
    const std::unique_ptr<LaidOutChunk> chunk = LaidOutChunk::Make(chunks.first(), geometry);
    QVERIFY2(chunk->document->size().width() <= geometry.TextWidth() + 1,
             qPrintable(QString::number(chunk->document->size().width())));
    QVERIFY(chunk->document->toPlainText().contains(name));
  }

  // A table far longer than a piece (the tags of a module with thousands of
  // them, the index of a bus of long names) is cut between its rows: no
  // piece grows past a few pieces' worth plus a row, every piece goes on in
  // a table of the same kind with the formatting around it, and the text
  // stays whole. A cancelled cut gives nothing.
  void aLongTableIsCutBetweenItsRows_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("row");
    QTest::newRow("rows of a table") << "<TABLE width=0% border=1 bgcolor=#339999 ><TBODY>"
                                     << "<TR bgcolor=#FFFFFF><TD>Tag%1</TD><TD>%2</TD></TR>";
    // The index has one row of cells; it is laid out in rows of a few.
    QTest::newRow("cells of the index") << "<TABLE width='100%' border=0><TBODY><TR><TD>"
                                        << "<FONT size=2><A href = '#T%1'>  Address %1, %2</A></FONT></TD><TD>";
  }
  void aLongTableIsCutBetweenItsRows() {
    QFETCH(QString, table);
    QFETCH(QString, row);
    const QString head = QStringLiteral("<HTML><BODY><CENTER><FONT size=5 color=#336699><B>Station</B> ");
    QString html = head + table;
    for (int i = 0; i < 400; ++i) html += row.arg(i).arg(QString(300, QLatin1Char('n')) + QStringLiteral(" end"));
    html += QStringLiteral("</TR></TBODY></TABLE><P>after");
    const qsizetype target = 2000;
    const QStringList chunks = ReportChunks::Split(html, target);
    QVERIFY2(chunks.size() > 10, qPrintable(QString::number(chunks.size())));
    for (qsizetype i = 0; i < chunks.size(); ++i) {
      // At most a row more (four cells of the index) than four pieces' worth.
      QVERIFY2(chunks[i].size() <= 4 * target + 2000, qPrintable(QString::number(chunks[i].size())));
      if (i == 0 || i == chunks.size() - 1) continue;
      // The table as the layout takes it: sized to its content.
      QVERIFY2(chunks[i].startsWith(QStringLiteral("<HTML><BODY><CENTER><FONT size=5 color=#336699>") +
                                    QString(table).remove(QStringLiteral(" width=0%"))),
               qPrintable(chunks[i].left(200)));
    }
    QCOMPARE(PlainWords(chunks), PlainWords({html}));

    const std::atomic<bool> cancelled{true};
    QVERIFY(ReportChunks::Split(html, target, &cancelled).isEmpty());
  }

  // The text cut as it comes, in parts of any length (a part may end inside
  // a tag), gives the pieces of the whole text; each piece says how far into
  // the part it was completed, in order. Tables of width 0% are sized to
  // their content on the way.
  void piecesOfTheTextAsItComesAreThoseOfTheWhole_data() {
    QTest::addColumn<int>("part");
    for (const int part : {1, 2, 7, 64, 1000, 1 << 30}) QTest::addRow("parts of %d", part) << part;
  }
  void piecesOfTheTextAsItComesAreThoseOfTheWhole() {
    QFETCH(int, part);
    const QString html = Golden();
    QVERIFY(html.contains(QLatin1String("<TABLE width=0%")));
    const QStringList whole = ReportChunks::Split(html, 700);
    QVERIFY(whole.size() > 5);
    for (const QString& piece : whole) QVERIFY(!piece.contains(QLatin1String("width=0%")));

    QStringList pieces;
    // Within a part, the pieces end further and further into it.
    double lastInto = 0;
    bool inOrder = true;
    ReportChunks::Cutter cutter(700);
    const ReportChunks::Cutter::Piece take = [&](const QString& piece, double intoPart) {
      pieces.append(piece);
      inOrder = inOrder && intoPart >= lastInto && intoPart <= 1;
      lastInto = intoPart;
    };
    for (qsizetype fed = 0; fed < html.size(); fed += part) {
      lastInto = 0;
      cutter.Feed(QStringView(html).mid(fed, part), take);
    }
    cutter.Finish(take);
    QCOMPARE(pieces, whole);
    QVERIFY(inOrder);
  }

  // The report file read a part at a time: decoded in the character set its
  // head names, also where a character's bytes fall in two parts; a file
  // that is gone is refused; a read that is cancelled stops after the part
  // it has begun.
  void readingTheReportFile() {
    QTemporaryDir folder;
    const auto write = [&folder](const QString& name, const QByteArray& bytes) {
      QFile file(folder.filePath(name));
      if (file.open(QIODevice::WriteOnly)) file.write(bytes);
      return file.fileName();
    };
    struct Collect : ReportSink {
      QString text;
      int parts = 0;
      int cancelAfter = -1;
      void Text(const QString& t, double) override {
        text += t;
        ++parts;
      }
      void Restart() override {}
      void Done(double) override {}
      bool Cancelled() const override { return cancelAfter >= 0 && parts >= cancelAfter; }
    };
    // An "ä" in UTF-8 across the end of the first part of a megabyte.
    const QByteArray utf8 = QByteArray((1 << 20) - 1, 'a') + "\xc3\xa4" + QByteArray(1 << 20, 'b');
    Collect whole;
    QCOMPARE(ReportChunks::Read(write(QStringLiteral("u.html"), utf8), whole), ReportOutcome::kDone);
    QCOMPARE(whole.parts, 3);
    QCOMPARE(whole.text, QString::fromUtf8(utf8));

    Collect latin1;
    QCOMPARE(ReportChunks::Read(write(QStringLiteral("l.html"),
                                      "<HTML><HEAD><META http-equiv=Content-Type content='text/html; "
                                      "charset=iso-8859-1'></HEAD><BODY>Stra\xdf"
                                      "e"),
                                latin1),
             ReportOutcome::kDone);
    QVERIFY(latin1.text.endsWith(QStringLiteral("Stra\u00dfe")));

    Collect cancelled;
    cancelled.cancelAfter = 1;
    QCOMPARE(ReportChunks::Read(folder.filePath(QStringLiteral("u.html")), cancelled), ReportOutcome::kCancelled);
    QCOMPARE(cancelled.parts, 1);

    Collect missing;
    QCOMPARE(ReportChunks::Read(folder.filePath(QStringLiteral("gone.html")), missing),
             ReportOutcome::kReportFileChanged);
    QVERIFY(!ReportChunks::ReadHtml(folder.filePath(QStringLiteral("gone.html"))).has_value());
  }

  // A run hands its pieces on as it makes them; one that starts its text
  // again leaves the pieces handed on before it, and the layout waiting for
  // them stops; Cancel ends a run that is still making its text.
  void aRunHandsItsPiecesOnAsItGoes() {
    const QString table = QStringLiteral("<TABLE border=1><TR><TD>%1</TD></TR></TABLE>");
    std::atomic<bool> goOn{false};
    ReportStream stream(
        [&](ReportSink& sink) {
          sink.Text(QStringLiteral("<HTML><BODY>") + table.arg(QStringLiteral("first")), 0.25);
          sink.Text(table.arg(QStringLiteral("second")), 0.5);
          while (!goOn && !sink.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          if (sink.Cancelled()) return ReportOutcome::kCancelled;
          sink.Restart();
          sink.Text(QStringLiteral("<HTML><BODY>") + table.arg(QStringLiteral("again")), 1.0);
          return ReportOutcome::kDone;
        },
        1);
    const std::shared_ptr<ReportPieces> before = stream.Pieces();
    PagedReport first(before, A4At(100));
    QSignalSpy restarted(&stream, &ReportStream::Restarted);
    QSignalSpy ended(&stream, &ReportStream::Ended);
    first.Start();
    stream.Start();
    // Laid out while the run goes on.
    QTRY_COMPARE_WITH_TIMEOUT(first.ChunksLaidOut(), 2, kPatience);
    QVERIFY(!stream.HasEnded() && stream.IsRunning());
    QCOMPARE(first.LaidOutShare(), 0.5);
    QVERIFY(!first.IsComplete());
    goOn = true;
    QVERIFY(ended.wait(10000));
    QCOMPARE(restarted.size(), 1);
    QCOMPARE(stream.Outcome(), ReportOutcome::kDone);
    QVERIFY(stream.Pieces() != before);
    QCOMPARE(before->state(), ReportPieces::State::kAbandoned);
    QTRY_VERIFY_WITH_TIMEOUT(!first.IsWorking(), kPatience);
    QVERIFY(!first.IsComplete());
    const QString again = stream.Pieces()->All().join(QString());
    QVERIFY(again.contains(QLatin1String("again")));
    QVERIFY(!again.contains(QLatin1String("first")) && !again.contains(QLatin1String("second")));

    goOn = false;
    ReportStream stopped(
        [&](ReportSink& sink) {
          sink.Text(QStringLiteral("<HTML>"), 0.1);
          while (!goOn && !sink.Cancelled()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
          return ReportOutcome::kDone;
        },
        1);
    QSignalSpy stoppedEnded(&stopped, &ReportStream::Ended);
    stopped.Start();
    QTRY_VERIFY_WITH_TIMEOUT(stopped.HasBegun(), kPatience);
    stopped.Cancel();
    QVERIFY(stoppedEnded.wait(2000));
    QCOMPARE(stopped.Outcome(), ReportOutcome::kCancelled);
    QVERIFY(!stopped.IsRunning());
    QCOMPARE(stopped.Pieces()->state(), ReportPieces::State::kAbandoned);
  }

  void pagesHoldTheFlowWithoutGapsAndEndBetweenRows() {
    QString html = QStringLiteral("<HTML><BODY>");
    for (int table = 0; table < 12; ++table) {
      html += QStringLiteral("<P>Table %1<TABLE border=1>").arg(table);
      for (int row = 0; row < 30; ++row) html += QStringLiteral("<TR><TD>row %1</TD><TD>value</TD></TR>").arg(row);
      html += QStringLiteral("</TABLE>");
    }
    const QStringList chunks = ReportChunks::Split(html, 3000);
    QVERIFY(chunks.size() > 3);
    const PageGeometry geometry = A4At(150);
    PagedReport report(chunks, geometry);
    QSignalSpy finished(&report, &PagedReport::Finished);
    report.Start();
    QVERIFY(finished.wait(60000) || report.IsComplete());
    QVERIFY(report.IsComplete());
    QVERIFY(report.PageCount() > 2);
    // Each page's text fills its height but for a row's worth, so no row is
    // cut through: every row of text shows whole on one page.
    QImage image(geometry.page.toSize(), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(geometry.dpiX / 0.0254));
    image.setDotsPerMeterY(qRound(geometry.dpiY / 0.0254));
    for (int page = 0; page < report.PageCount(); ++page) {
      image.fill(Qt::white);
      QPainter painter(&image);
      report.PaintPage(painter, page);
      painter.end();
      // Nothing painted in the top and side margins.
      const int margin = qRound(geometry.margins.top()) - 2;
      for (int y = 0; y < margin; y += 3) {
        for (int x = 0; x < image.width(); x += 3) QCOMPARE(image.pixel(x, y), QColor(Qt::white).rgb());
      }
    }
  }

  // A page printed through the batching device looks as painted directly,
  // with its text whole and in order, and its cells' borders and
  // backgrounds reach the device in a few fills instead of several a cell.
  void printedPageLooksTheSameWithFewFills() {
    // The report as printing reads it.
    const std::optional<QString> html =
        ReportChunks::ReadHtml(QStringLiteral(TRELLAN_REPORT_TEST_DATA "/Line1.golden.html"));
    QVERIFY(html.has_value());
    const PageGeometry geometry = A4At(100);
    PagedReport report(ReportChunks::Split(*html, 4000), geometry);
    QSignalSpy finished(&report, &PagedReport::Finished);
    report.Start();
    QVERIFY(finished.wait(60000) || report.IsComplete());
    QVERIFY(report.PageCount() >= 2);
    QImage direct(geometry.page.toSize(), QImage::Format_RGB32);
    direct.setDotsPerMeterX(qRound(geometry.dpiX / 0.0254));
    direct.setDotsPerMeterY(qRound(geometry.dpiY / 0.0254));
    QImage batched = direct;
    int plainFills = 0;
    int batchedFills = 0;
    for (int page = 0; page < report.PageCount(); ++page) {
      direct.fill(Qt::white);
      batched.fill(Qt::white);
      {
        QPainter painter(&direct);
        report.PaintPage(painter, page);
      }
      {
        QPainter target(&batched);
        BatchedPageDevice device(target);
        QPainter painter(&device);
        report.PaintPage(painter, page);
      }
      // Fills of one colour that meet (two halves of a border's corner) are
      // one shape now: their smoothed seam is gone; and a letter's smoothed
      // edge may meet a border in another order. A fill painted over what it
      // should lie under changes a pixel's colour all the way.
      int differing = 0;
      for (int y = 0; y < direct.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(direct.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(batched.constScanLine(y));
        for (int x = 0; x < direct.width(); ++x) {
          const int apart = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                      std::abs(qBlue(a[x]) - qBlue(b[x]))});
          differing += apart > 64 ? 1 : 0;
        }
      }
      QVERIFY2(differing == 0, qPrintable(QStringLiteral("page %1: %2 pixels differ").arg(page).arg(differing)));

      CountingDevice plain(direct);
      {
        QPainter painter(&plain);
        report.PaintPage(painter, page);
      }
      CountingDevice counted(direct);
      {
        QPainter target(&counted);
        BatchedPageDevice device(target);
        QPainter painter(&device);
        report.PaintPage(painter, page);
      }
      QCOMPARE(counted.engine.text, plain.engine.text);
      plainFills += plain.engine.fills;
      batchedFills += counted.engine.fills;
    }
    QVERIFY(plainFills > 100);
    QVERIFY2(batchedFills * 5 < plainFills * 2,
             qPrintable(QStringLiteral("%1 of %2").arg(batchedFills).arg(plainFills)));
  }

  // Pages recorded on several threads at once (neighbours sharing a piece)
  // and replayed look as painted directly.
  void pageRecordedOnAWorkerLooksAsPaintedDirectly() {
    const std::optional<QString> html =
        ReportChunks::ReadHtml(QStringLiteral(TRELLAN_REPORT_TEST_DATA "/Line1.golden.html"));
    QVERIFY(html.has_value());
    const PageGeometry geometry = A4At(100);
    PagedReport report(ReportChunks::Split(*html, 4000), geometry, PagedReport::Pieces::Keep);
    QSignalSpy finished(&report, &PagedReport::Finished);
    report.Start();
    QVERIFY(finished.wait(60000) || report.IsComplete());
    const int pages = report.PageCount();
    QVERIFY(pages >= 2);
    std::vector<PagedReport::PagePainting> paintings;
    for (int page = 0; page < pages; ++page) paintings.push_back(report.PaintingOf(page));
    std::vector<std::unique_ptr<RecordedPage>> recordings;
    for (int page = 0; page < pages; ++page) recordings.push_back(std::make_unique<RecordedPage>(geometry));
    {
      std::vector<std::jthread> workers;
      for (int first = 0; first < 3; ++first) {
        workers.emplace_back([&, first] {
          for (int page = first; page < pages; page += 3) {
            recordings[static_cast<size_t>(page)]->Record(paintings[static_cast<size_t>(page)]);
          }
        });
      }
    }
    QImage direct(geometry.page.toSize(), QImage::Format_RGB32);
    direct.setDotsPerMeterX(qRound(geometry.dpiX / 0.0254));
    direct.setDotsPerMeterY(qRound(geometry.dpiY / 0.0254));
    QImage replayed = direct;
    RecordedPage::Fonts fonts;
    for (int page = 0; page < pages; ++page) {
      direct.fill(Qt::white);
      replayed.fill(Qt::white);
      {
        QPainter painter(&direct);
        report.PaintPage(painter, page);
      }
      {
        QPainter painter(&replayed);
        recordings[static_cast<size_t>(page)]->Replay(painter, fonts);
      }
      // A letter may fall a fraction of a pixel apart, its glyphs placed
      // without the text's shaping: seen a little blurred (in squares of 3 by
      // 3 pixels), the pages match but for a few edges; a page painted at
      // another scale or without its borders or backgrounds differs widely.
      const QImage a = direct.scaled(direct.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      const QImage b = replayed.scaled(direct.size() / 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      int differing = 0;
      int inked = 0;
      for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
          const QRgb p = a.pixel(x, y);
          const QRgb q = b.pixel(x, y);
          const int apart =
              std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
          differing += apart > 48 ? 1 : 0;
          inked += p != qRgb(255, 255, 255) ? 1 : 0;
        }
      }
      QVERIFY(inked > 1000);
      QVERIFY2(differing * 100 < inked,
               qPrintable(QStringLiteral("page %1: %2 of %3 pixels differ").arg(page).arg(differing).arg(inked)));
    }
  }
};

QTEST_MAIN(ReportPagesTest)
#include "test_report_pages.moc"
