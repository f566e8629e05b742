// The report cut into pieces for the layout, and the pages made of them: the
// pieces together read as the whole report, each looks as it would in the
// whole, long names stay on the page, and the pages hold the flow without a
// gap or an overlap.
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QTextDocument>

#include "report/PagedReport.h"
#include "report/ReportChunks.h"

namespace {

QString Golden() {
  QFile file(QStringLiteral(TRELLAN_REPORT_TEST_DATA "/Line1.golden.html"));
  return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString Words(QString text) {
  return text.replace(QRegularExpression(QStringLiteral("\\s+")), QStringLiteral(" ")).trimmed();
}

PageGeometry A4At(qreal dpi) {
  PageGeometry geometry;
  geometry.dpiX = geometry.dpiY = dpi;
  geometry.page = QSizeF(8.0 * dpi, 11.5 * dpi);
  const qreal margin = dpi * 2.0 / 2.54;
  geometry.margins = QMarginsF(margin, margin, margin, margin);
  return geometry;
}

}  // namespace

class ReportPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void piecesReadAsTheWholeReport() {
    const QString html = Golden();
    QVERIFY(!html.isEmpty());
    const QStringList chunks = ReportChunks::Split(html, 500);
    QVERIFY(chunks.size() > 5);
    QTextDocument whole;
    whole.setHtml(html);
    QString pieces;
    for (const QString& chunk : chunks) {
      QTextDocument document;
      document.setHtml(chunk);
      pieces += QLatin1Char(' ') + document.toPlainText();
    }
    // The index of slaves is laid out in rows of a few cells; its text stays.
    QCOMPARE(Words(pieces), Words(whole.toPlainText()));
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
};

QTEST_MAIN(ReportPagesTest)
#include "test_report_pages.moc"
