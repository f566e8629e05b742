// Printing and previewing the report of a project that the engine saved: a
// print run writes the pages (to a PDF file here) without showing the window,
// a preview shows the pages without printing, and the window goes with the
// project.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "BusViewFixture.h"
#include "Patience.h"
#include "pbcore.h"
#include "report/PagedReport.h"
#include "report/PrintPreview.h"
#include "report/PrintProjectData.h"
#include "report/ReportChunks.h"
#include "report/ReportPageView.h"
#include "report/ReportPrinter.h"
#include "report/ReportStream.h"

class ReportPrintTest : public QObject {
  Q_OBJECT

  std::unique_ptr<BusViewFixture> fx_;
  QTemporaryDir out_;
  int dialogs_ = 0;
  bool confirm_ = true;

  // Holds the report's writer after a master system until released, so that
  // the window is seen while its report is being written.
  std::atomic<bool> held_{false};
  std::atomic<bool> release_{false};

  QString Pdf() const { return out_.path() + QStringLiteral("/report.pdf"); }

  void HoldWriterAfter(int masterSystems) {
    held_ = false;
    release_ = false;
    PrintProjectData::SetMasterSystemWrittenForTests([this, masterSystems](int written) {
      if (written != masterSystems) return;
      held_ = true;
      QElapsedTimer waited;
      waited.start();
      while (!release_ && waited.elapsed() < 30000) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
  }

  static QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  static void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
  }

  // Saves the project as the project file; false when the engine refused.
  bool SaveProject() {
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/Plant/Plant.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    PbCore& core = PbCore::Instance();
    if (core.PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') + ProgramVersionText()) < 0)
      return false;
    TheOpenProject().Saved(core.TransferText(), true);
    return true;
  }

  // Two master systems with their slaves, saved as the project file.
  QString SaveTwoMasterProject() {
    BusViewFixture::AddMasterSystem(1, 1, {5, 3}, QStringLiteral("Line A"));
    BusViewFixture::AddMasterSystem(2, 2, {7}, QStringLiteral("Line B"));
    if (!SaveProject()) return {};
    return PrintProjectData::SaveProjectXMLDataInHTML();
  }

  // Four master systems of several slaves, saved, its report laid out in
  // many small pieces.
  QString SaveFourMasterProject() {
    for (int bus = 1; bus <= 4; ++bus) {
      QList<int32_t> slaves;
      for (int address = 3; address < 15; ++address) slaves.append(address);
      BusViewFixture::AddMasterSystem(bus, 1, slaves, QStringLiteral("Line %1").arg(bus));
    }
    if (!SaveProject()) return {};
    PrintPreview::ChunkChars = 2000;
    return PrintProjectData::SaveProjectXMLDataInHTML();
  }

  // The text of every page of the shown report.
  static QString ReportText(PagedReport& report) {
    QString text;
    for (int i = 0; i < report.ChunkCount(); ++i) text += report.Chunk(i).document->toPlainText();
    return text;
  }

  // Whether the report window is gone once its deletion has come, and no
  // window of its kind is left registered.
  static bool NoWindowLeft() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return PrintPreview::Instance() == nullptr && WindowRegistry::Instance().OfType<PrintPreview>().isEmpty();
  }

  // A progress dialog that exists (shown only once its work takes a while),
  // by its name.
  static QProgressDialog* ProgressNamed(const char* name) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* progress = qobject_cast<QProgressDialog*>(widget);
      if (progress != nullptr && progress->objectName() == QLatin1String(name)) return progress;
    }
    return nullptr;
  }

  // The text of a PDF file, through the system's PDF tools.
  static std::optional<QString> PdfText(const QString& pdf) {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(tool, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!process.waitForFinished(30000) || process.exitCode() != 0) return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
  }

 private slots:
  void init() {
    fx_ = std::make_unique<BusViewFixture>();
    QVERIFY(fx_->Ready());
    dialogs_ = 0;
    confirm_ = true;
    QFile::remove(Pdf());
    ReportPrinter::SetPrintDialogHandler([this](QPrinter& printer, QWidget*) {
      ++dialogs_;
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(Pdf());
      return confirm_;
    });
  }
  void cleanup() {
    release_ = true;
    PrintPreview::ChunkChars = 16 * 1024;
    delete PrintPreview::Instance();
    PrintProjectData::SetMasterSystemWrittenForTests(nullptr);
    ReportPrinter::SetPrintDialogHandler(nullptr);
    fx_.reset();
  }

  void printingWritesPagesThatHoldTheStations() {
    const QString report = SaveTwoMasterProject();
    QVERIFY(QFile::exists(report));
    PrintPreview::GetDataFromMainForm(report, true);

    QCOMPARE(dialogs_, 1);
    // The window made to own the print dialog was never shown and is gone.
    QVERIFY(NoWindowLeft());
    QFile pdf(Pdf());
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    const auto text = PdfText(Pdf());
    if (!text) QSKIP("pdftotext is not installed (scripts/setup-deps.sh installs it)");
    for (const char* expected : {"Line A", "Line B", "IO station 5", "IO station 3", "IO station 7", "Ferrix master"})
      QVERIFY2(text->contains(QLatin1String(expected)), expected);
  }

  // The platform's print dialog opens centred over the main window, as its
  // size is when it shows, though its owner (the report window) stays hidden
  // when the bus view prints; a print from the shown preview opens it there too.
  void printDialogOpensCentredOverTheMainWindow() {
    const QString report = SaveTwoMasterProject();
    ReportPrinter::SetPrintDialogHandler(nullptr);
    const QRect was = fx_->main->geometry();
    fx_->main->setGeometry(60, 50, 500, 420);
    QList<QRect> shown;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&shown] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      shown << dialog->frameGeometry();
      dialog->reject();
    });
    watch.start();
    PrintPreview::GetDataFromMainForm(report, true);
    QVERIFY(PrintPreview::Instance() == nullptr);
    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview::Instance()->cmdPrint->trigger();
    watch.stop();
    const QRect main = fx_->main->frameGeometry();
    fx_->main->setGeometry(was);
    QCOMPARE(shown.size(), 2);
    for (const QRect& dialog : shown) {
      QVERIFY2((dialog.center() - main.center()).manhattanLength() <= 2,
               qPrintable(QStringLiteral("dialog centre %1,%2, main window centre %3,%4")
                              .arg(dialog.center().x())
                              .arg(dialog.center().y())
                              .arg(main.center().x())
                              .arg(main.center().y())));
    }
    QVERIFY(!QFile::exists(Pdf()));
  }

  // The platform's print dialog itself, cancelled with its Cancel button:
  // nothing is printed, and the preview asked for next shows its pages.
  void previewShowsAfterThePrintDialogWasCancelled() {
    const QString report = SaveTwoMasterProject();
    ReportPrinter::SetPrintDialogHandler(nullptr);
    int rejected = 0;
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, this, [&rejected] {
      auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr || !dialog->isVisible()) return;
      QPushButton* cancel = nullptr;
      for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->text().remove(QLatin1Char('&')) == QLatin1String("Cancel")) cancel = button;
      }
      ++rejected;
      cancel != nullptr ? cancel->click() : dialog->reject();
    });
    watch.start();
    PrintPreview::GetDataFromMainForm(report, true);
    watch.stop();
    QCOMPARE(rejected, 1);
    QVERIFY(!QFile::exists(Pdf()));
    // No hidden window is left to stand in for the preview: the preview
    // command makes a fresh one and shows it.
    QVERIFY(PrintPreview::Instance() == nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(WindowRegistry::Instance().OfType<PrintPreview>().isEmpty());

    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview* window = PrintPreview::Instance();
    QVERIFY(window != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kPatience);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isVisible() && !window->isMinimized());
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), kPatience);
    QVERIFY(window->PageCount() >= 1);
    QVERIFY(ReportText(*window->Report()).contains(QStringLiteral("IO station 7")));
  }

  // The preview's Print prints the pages it shows, whatever another program
  // did to the report file since it was laid out; a print that has to read the
  // file and finds it cut or gone prints nothing and says so.
  void previewPrintsWhatItShows_data() {
    QTest::addColumn<QString>("change");
    QTest::newRow("file cut short") << "truncate";
    QTest::newRow("file moved away") << "remove";
  }
  void previewPrintsWhatItShows() {
    QFETCH(QString, change);
    const QString report = SaveTwoMasterProject();
    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview* window = PrintPreview::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), kPatience);
    const QString shown = ReportText(*window->Report());
    QVERIFY(shown.contains(QStringLiteral("IO station 7")));

    QFile file(report);
    if (change == QLatin1String("truncate")) {
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.resize(200));
      file.close();
    } else {
      QVERIFY(QFile::rename(report, report + QStringLiteral(".away")));
    }
    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    window->cmdPrint->trigger();
    QCOMPARE(dialogs_, 1);
    QVERIFY(boxes.shown.isEmpty());
    QVERIFY(QFile::exists(Pdf()));
    if (const auto text = PdfText(Pdf())) {
      for (const char* expected : {"Line A", "Line B", "IO station 3", "IO station 7"})
        QVERIFY2(text->contains(QLatin1String(expected)), expected);
    }

    // A print without the preview reads the file: one moved away is not the
    // report that was made, and nothing is printed.
    if (change != QLatin1String("remove")) return;
    QFile::remove(Pdf());
    window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PrintPreview::GetDataFromMainForm(report, true);
    QCOMPARE(dialogs_, 1);
    QCOMPARE(boxes.shown.size(), 1);
    QVERIFY(boxes.shown[0].text.startsWith(LngText("/Error/ErrReportFileChanged")));
    QVERIFY(!QFile::exists(Pdf()));
  }

  void cancelledPrintDialogPrintsNothing() {
    const QString report = SaveTwoMasterProject();
    confirm_ = false;
    PrintPreview::GetDataFromMainForm(report, true);
    QCOMPARE(dialogs_, 1);
    QVERIFY(!QFile::exists(Pdf()));
  }

  void previewShowsThePagesWithoutPrinting() {
    const QString report = SaveTwoMasterProject();
    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview* window = PrintPreview::Instance();
    QVERIFY(window != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible(), kPatience);
    QCOMPARE(dialogs_, 0);
    QCOMPARE(window->windowTitle(), QStringLiteral("Print preview"));
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), kPatience);
    QVERIFY(window->PageCount() >= 1);
    QVERIFY(ReportText(*window->Report()).contains(QStringLiteral("IO station 7")));
    QVERIFY(WindowRegistry::Instance().Contains(window));

    // A print call reuses the shown window, prints, and leaves it shown.
    PrintPreview::GetDataFromMainForm(report, true);
    QCOMPARE(PrintPreview::Instance(), window);
    QVERIFY(window->isVisible());
    QCOMPARE(dialogs_, 1);
    QVERIFY(QFile::exists(Pdf()));
  }

  void windowGoesWithTheProject() {
    PrintPreview::GetDataFromMainForm(SaveTwoMasterProject(), false);
    QVERIFY(PrintPreview::Instance() != nullptr);
    CloseProjectWindows(-1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(PrintPreview::Instance() == nullptr);
  }

  void busViewPrintCommands() {
    BusViewForm* view = fx_->NewView(1);
    // An untitled project: Print and Preview ask to save it first; No prints
    // and shows nothing.
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    TheOpenProject().Closed();
    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    boxes.answers = {MsgAnsNo, MsgAnsNo};
    view->MenuFilePrint_Click();
    QCOMPARE(boxes.shown.last().text, LngText("/Question/PrintNoProjectFile"));
    QCOMPARE(boxes.shown.last().title, LngText("/Question/PrintProject"));
    boxes.shown.clear();
    boxes.answers = {MsgAnsNo, MsgAnsNo};
    view->MenuFilePrintPreview_Click();
    QCOMPARE(boxes.shown.last().title, LngText("/Question/PrintPreviewProject"));
    QCOMPARE(dialogs_, 0);
    QVERIFY(PrintPreview::Instance() == nullptr);

    // A saved project: the main toolbar's Print button prints the report of
    // its file through the print dialog.
    const QString path = fx_->fx->DataFolder() + QStringLiteral("/projects/Plant/Plant.xml");
    QDir().mkpath(QFileInfo(path).absolutePath());
    QVERIFY(PbCore::Instance().PBCORE_SaveXML(path + QLatin1Char('@') + fx_->main->GSDPath + QLatin1Char('@') +
                                              ProgramVersionText()) >= 0);
    TheOpenProject().Saved(PbCore::Instance().TransferText(), true);
    boxes.answers.clear();
    view->MenuFilePrint_Click();
    QCOMPARE(dialogs_, 1);
    QVERIFY(QFile::exists(Pdf()));
    QVERIFY(QFile::exists(PrintProjectData::ReportPathFor(TheOpenProject().Path())));
    view->MenuFilePrintPreview_Click();
    QVERIFY(PrintPreview::Instance() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(PrintPreview::Instance()->isVisible(), kPatience);
    QCOMPARE(dialogs_, 1);
  }

  void cancelledSaveQuestionEndsPrintAndPreview() {
    BusViewForm* view = fx_->NewView(1);
    BusViewFixture::AddMasterSystem(1, 1, {5}, QStringLiteral("Line A"));
    QVERIFY(SaveProject());
    // A station added after the save: the file no longer shows the project.
    PbCore& core = PbCore::Instance();
    QCOMPARE(core.PBCORE_SetCurrentGSD_GetTreeViewPath(QString::fromLatin1(kSlaveGsd)), 0);
    QVERIFY(core.PBCORE_AddSlave(1, 9, QStringLiteral("IO station 9")) >= 0);
    QVERIFY(core.PBCORE_Project_Changed() > 0);
    const QString report = PrintProjectData::ReportPathFor(TheOpenProject().Path());
    QFile::remove(report);

    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    for (const bool print : {false, true}) {
      boxes.shown.clear();
      boxes.answers = {MsgAnsCancel};
      print ? view->MenuFilePrint_Click() : view->MenuFilePrintPreview_Click();
      QCOMPARE(boxes.shown.size(), 1);
      QVERIFY(boxes.shown[0].text.endsWith(LngText("/Question/SaveChangedProject")));
      QVERIFY(PrintPreview::Instance() == nullptr);
      QCOMPARE(dialogs_, 0);
      QVERIFY(!QFile::exists(report));
    }
    QVERIFY(core.PBCORE_Project_Changed() > 0);

    // No goes on with the project as its file holds it.
    boxes.answers = {MsgAnsNo};
    view->MenuFilePrintPreview_Click();
    QVERIFY(PrintPreview::Instance() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(PrintPreview::Instance()->isVisible(), kPatience);
  }

  void aTableRunningOnToTheNextPageKeepsOutOfTheMargins() {
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    if (pdftoppm.isEmpty()) QSKIP("pdftoppm is not installed (scripts/setup-deps.sh installs it)");
    // The report's tables draw their grid with the table's background colour.
    QString html = QStringLiteral("<HTML><BODY><TABLE border=1 bgcolor=#339999><TBODY>");
    for (int row = 0; row < 150; ++row)
      html += QStringLiteral("<TR bgcolor=#FFFFFF><TD><B>Row</B></TD><TD>%1</TD></TR>").arg(row);
    html += QStringLiteral("</TBODY></TABLE></BODY></HTML>");
    const QString report = out_.path() + QStringLiteral("/long.html");
    QFile file(report);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(html.toUtf8());
    file.close();
    const std::optional<QString> text = ReportChunks::ReadHtml(report);
    QVERIFY(text.has_value());
    QVERIFY(ReportPrinter::Print(ReportChunks::Split(*text, 1000), QString(), nullptr));

    QProcess process;
    process.start(pdftoppm, {QStringLiteral("-r"), QStringLiteral("40"), QStringLiteral("-f"), QStringLiteral("1"),
                             QStringLiteral("-l"), QStringLiteral("2"), QStringLiteral("-png"), Pdf(),
                             out_.path() + QStringLiteral("/page")});
    QVERIFY(process.waitForFinished(30000));
    QCOMPARE(process.exitCode(), 0);
    const auto teal = [](const QImage& image, int top, int bottom) {
      int count = 0;
      for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        for (int x = 0; x < image.width(); ++x) {
          const QColor c = image.pixelColor(x, y);
          count += c.red() < 110 && c.green() > 120 && c.blue() > 120 && std::abs(c.green() - c.blue()) < 30;
        }
      }
      return count;
    };
    const QImage first(out_.path() + QStringLiteral("/page-1.png"));
    const QImage second(out_.path() + QStringLiteral("/page-2.png"));
    QVERIFY(!first.isNull() && !second.isNull());
    // 1.5 cm at 40 dots per inch: inside the page's margin of 2 cm.
    const int margin = 24;
    QVERIFY(teal(first, margin, first.height() - margin) > 0);
    QCOMPARE(teal(first, first.height() - margin, first.height()), 0);
    QCOMPARE(teal(second, 0, margin), 0);
    QVERIFY(teal(second, margin, second.height() - margin) > 0);
  }

  void previewLaysOutInTheBackgroundAndCancelStopsIt() {
    const QString report = SaveFourMasterProject();
    QVERIFY(QFile::exists(report));
    // A timer of no delay fires whenever the event loop gets a turn.
    int turnsWhileBuilding = 0;
    QTimer zero;
    zero.setInterval(0);
    connect(&zero, &QTimer::timeout, this, [&turnsWhileBuilding] {
      const PrintPreview* window = PrintPreview::Instance();
      if (window != nullptr && window->Report() != nullptr && !window->Report()->IsComplete()) ++turnsWhileBuilding;
    });
    zero.start();
    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview* window = PrintPreview::Instance();
    QVERIFY(window != nullptr && window->Report() != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), 60000);
    QVERIFY(window->Report()->ChunkCount() > 4);
    QVERIFY(turnsWhileBuilding > 0);
    const int pages = window->PageCount();
    QVERIFY(pages > 4);
    const QString text = ReportText(*window->Report());
    for (const char* expected : {"Line 1", "Line 4", "IO station 3", "IO station 14"})
      QVERIFY2(text.contains(QLatin1String(expected)), expected);

    // Cancel stops the layout: no page comes after it, whether it is
    // pressed before the first piece is laid out or once pages show.
    PrintPreview::GetDataFromMainForm(report, false);
    PagedReport* again = window->Report();
    window->cmdCancel->click();
    QTest::qWait(300);
    QVERIFY(again->IsCancelled());
    QVERIFY(!again->IsComplete());
    QCOMPARE(again->ChunksLaidOut(), 0);
    QCOMPARE(window->PageCount(), 0);
    QVERIFY(!window->LayoutProgress->isVisible());

    PrintPreview::GetDataFromMainForm(report, false);
    PagedReport* third = window->Report();
    int laidOutAtCancel = -1;
    int piecesAtCancel = -1;
    connect(third, &PagedReport::PagesAdded, window, [&laidOutAtCancel, &piecesAtCancel, window, third] {
      if (laidOutAtCancel >= 0) return;
      piecesAtCancel = third->ChunkCount();
      window->cmdCancel->click();
      laidOutAtCancel = third->ChunksLaidOut();
    });
    QTRY_VERIFY_WITH_TIMEOUT(laidOutAtCancel >= 0, 60000);
    // Every layout thread stops with the piece it had begun.
    QTRY_VERIFY_WITH_TIMEOUT(!third->IsWorking(), kPatience);
    const int pagesAtCancel = third->PageCount();
    QVERIFY(pagesAtCancel > 0);
    QVERIFY(laidOutAtCancel < piecesAtCancel || !window->Stream()->HasEnded());
    QTest::qWait(300);
    QVERIFY(third->IsCancelled());
    QVERIFY(!third->IsComplete());
    QCOMPARE(third->ChunksLaidOut(), laidOutAtCancel);
    QCOMPARE(third->PageCount(), pagesAtCancel);
  }

  // The Print preview command shows the window at once and the first pages
  // while the report is still being written; its progress shows what is
  // being done and only grows; the report file is the whole report, byte for
  // byte as written without the window.
  void firstPagesShowWhileTheReportIsWritten() {
    const QString report = SaveFourMasterProject();
    const QByteArray whole = ReadAll(report);
    WriteAll(report, "the report before");
    HoldWriterAfter(1);
    PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), false);
    PrintPreview* window = PrintPreview::Instance();
    QVERIFY(window != nullptr && window->Report() != nullptr);
    QList<int> values;
    connect(window->LayoutProgress, &QProgressBar::valueChanged, this, [&values](int value) { values << value; });
    QTRY_VERIFY_WITH_TIMEOUT(held_, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(window->isVisible() && window->PageCount() > 0, kPatience);
    QTRY_VERIFY_WITH_TIMEOUT(window->LayoutProgress->isVisible() && window->cmdCancel->isVisible(), kPatience);
    QVERIFY(!window->Stream()->HasEnded());
    QVERIFY2(window->LayoutProgress->text().startsWith(LngText("/PrintPreviewForm/Writing")),
             qPrintable(window->LayoutProgress->text()));
    const int pagesWhileHeld = window->PageCount();
    const QString shownWhileHeld = ReportText(*window->Report());
    QVERIFY(shownWhileHeld.contains(QStringLiteral("Line 1")));
    QVERIFY(!shownWhileHeld.contains(QStringLiteral("Line 2")));
    QCOMPARE(ReadAll(report), QByteArray("the report before"));

    release_ = true;
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!window->LayoutProgress->isVisible(), kPatience);
    QVERIFY(window->PageCount() > pagesWhileHeld);
    QVERIFY2(values.size() >= 2 && values.first() > 0 && values.first() < 1000,
             qPrintable(QString::number(values.size())));
    QVERIFY(std::is_sorted(values.begin(), values.end()));
    QCOMPARE(ReadAll(report), whole);
    const QString shown = ReportText(*window->Report());
    for (const char* expected : {"Line 1", "Line 4", "IO station 3", "IO station 14"})
      QVERIFY2(shown.contains(QLatin1String(expected)), expected);
  }

  // Cancel stops the report at once whatever is being done: while the report
  // is written, nothing of it is written (the report before stays, nothing
  // is left beside it) and the report cut short cannot be printed; while the
  // pages of the whole report are laid out, it can. Either way every thread
  // stops, the pages shown stay, and the window goes on answering.
  void cancelStopsTheReportInEachPhase_data() {
    QTest::addColumn<bool>("whileWriting");
    QTest::newRow("while the report is written") << true;
    QTest::newRow("while the pages are laid out") << false;
  }
  void cancelStopsTheReportInEachPhase() {
    QFETCH(bool, whileWriting);
    const QString report = SaveFourMasterProject();
    PrintPreview::ChunkChars = 600;
    WriteAll(report, "the report before");
    const QStringList filesBefore = QDir(QFileInfo(report).absolutePath()).entryList(QDir::Files);
    QVERIFY(filesBefore.contains(QStringLiteral("Plant.html")));
    if (whileWriting) HoldWriterAfter(1);
    PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), false);
    PrintPreview* window = PrintPreview::Instance();
    ReportStream* stream = window->Stream();
    PagedReport* pages = window->Report();
    QVERIFY(stream != nullptr && pages != nullptr);
    if (whileWriting) {
      QTRY_VERIFY_WITH_TIMEOUT(held_ && window->PageCount() > 0, kPatience);
      window->cmdCancel->click();
    } else {
      // Pressed as soon as the report is whole.
      bool pressed = false;
      connect(stream, &ReportStream::Ended, window, [window, pages, &pressed] {
        QVERIFY2(!pages->IsComplete(), "laid out before it could be cancelled");
        window->cmdCancel->click();
        pressed = true;
      });
      QTRY_VERIFY_WITH_TIMEOUT(pressed, kPatience);
    }
    release_ = true;
    // The report stops where it was, not at its end: it is not complete below.
    QTRY_VERIFY_WITH_TIMEOUT(stream->HasEnded() && !stream->IsRunning() && !pages->IsWorking(), kPatience);
    const int shown = window->PageCount();
    const int laidOut = pages->ChunksLaidOut();
    QTest::qWait(200);
    QCOMPARE(window->PageCount(), shown);
    QCOMPARE(pages->ChunksLaidOut(), laidOut);
    QVERIFY(!pages->IsComplete());
    QVERIFY(!window->LayoutProgress->isVisible() && !window->cmdCancel->isVisible());
    QCOMPARE(QDir(QFileInfo(report).absolutePath()).entryList(QDir::Files), filesBefore);
    if (whileWriting) {
      QCOMPARE(stream->Outcome(), ReportOutcome::kCancelled);
      QCOMPARE(ReadAll(report), QByteArray("the report before"));
      QCOMPARE(pages->ChunkCount(), laidOut);
      QVERIFY(!window->cmdPrint->isEnabled());
    } else {
      QCOMPARE(stream->Outcome(), ReportOutcome::kDone);
      QVERIFY(ReadAll(report).contains("Line 4"));
      QVERIFY(window->cmdPrint->isEnabled());
    }

    // The window answers: it zooms, and the command makes the whole report
    // in it.
    const qreal scale = window->WebBrowser->Scale();
    window->cmdZoomIn->trigger();
    QVERIFY(window->WebBrowser->Scale() > scale);
    PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), false);
    QCOMPARE(PrintPreview::Instance(), window);
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), 60000);
    QVERIFY(window->PageCount() > shown);
    QVERIFY(window->cmdPrint->isEnabled());
  }

  // Print from the bus view waits for the whole report with its progress
  // and Cancel: cancelled while the report is written, nothing is written
  // or printed, and the window made for the print goes.
  void printCancelledWhileTheReportIsWrittenPrintsNothing() {
    const QString report = SaveFourMasterProject();
    WriteAll(report, "the report before");
    HoldWriterAfter(1);
    QString label;
    bool clicked = false;
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, this, [this, &label, &clicked] {
      QProgressDialog* progress = ProgressNamed("ReportProgress");
      if (clicked || !held_ || progress == nullptr || !progress->isVisible()) return;
      label = progress->labelText();
      clicked = true;
      QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
      release_ = true;
    });
    watch.start();
    PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), true);
    watch.stop();
    QVERIFY(clicked);
    QCOMPARE(label, LngText("/PrintPreviewForm/Writing"));
    QCOMPARE(dialogs_, 0);
    QVERIFY(!QFile::exists(Pdf()));
    QCOMPARE(ReadAll(report), QByteArray("the report before"));
    QVERIFY(NoWindowLeft());
  }

  // The project closed while its report is printed (from the bus view, with
  // the window hidden, or from the shown preview) or while the report for a
  // print is still being written: the print stops, leaves no file, and the
  // window goes once it has stopped.
  void closingTheProjectStopsAPrint_data() {
    QTest::addColumn<bool>("fromPreview");
    QTest::addColumn<bool>("whileWritten");
    QTest::newRow("from the bus view") << false << false;
    QTest::newRow("from the preview") << true << false;
    QTest::newRow("from the bus view, while the report is written") << false << true;
  }
  void closingTheProjectStopsAPrint() {
    QFETCH(bool, fromPreview);
    QFETCH(bool, whileWritten);
    SaveFourMasterProject();
    PrintPreview::ChunkChars = 600;
    if (whileWritten) HoldWriterAfter(1);
    bool closed = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [this, whileWritten, &closed, &watch] {
      if (whileWritten) {
        if (!held_ || ProgressNamed("ReportProgress") == nullptr) return;
      } else {
        QProgressDialog* progress = ProgressNamed("PrintProgress");
        if (progress == nullptr || progress->value() <= 0) return;
      }
      closed = true;
      watch.stop();
      CloseProjectWindows(-1);
      release_ = true;
    });
    if (fromPreview) {
      PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), false);
      QTRY_VERIFY_WITH_TIMEOUT(PrintPreview::Instance()->isVisible(), kPatience);
      watch.start();
      PrintPreview::Instance()->cmdPrint->trigger();
    } else {
      watch.start();
      PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), true);
    }
    watch.stop();
    QVERIFY(closed);
    QCOMPARE(dialogs_, whileWritten ? 0 : 1);
    QVERIFY(!QFile::exists(Pdf()));
    QVERIFY(!QFile::exists(Pdf() + QStringLiteral(".part")));
    QVERIFY(NoWindowLeft());
  }

  // A project file that gives no report (not a project file; changed by
  // another program while its report is written): its message, no pages and
  // no print, the window gone (never shown where the file is refused at
  // once), and the report before left as it was.
  void aProjectFileThatGivesNoReportShowsNoPages_data() {
    QTest::addColumn<bool>("print");
    QTest::addColumn<bool>("changed");
    QTest::addColumn<QString>("message");
    for (const bool print : {false, true}) {
      const char* command = print ? "print" : "preview";
      QTest::addRow("%s, not a project file", command) << print << false << "/Error/ErrNoConfigFile";
      QTest::addRow("%s, changed while written", command) << print << true << "/Error/ErrProjectFileChanged";
    }
  }
  void aProjectFileThatGivesNoReportShowsNoPages() {
    QFETCH(bool, print);
    QFETCH(bool, changed);
    QFETCH(QString, message);
    const QString report = SaveFourMasterProject();
    WriteAll(report, "the report before");
    const QString project = TheOpenProject().Path();
    if (changed) {
      PrintProjectData::SetMasterSystemWrittenForTests([project](int written) {
        QFile file(project);
        if (written == 2 && file.open(QIODevice::Append)) file.write("<!-- more -->\n");
      });
    } else {
      WriteAll(project, "<RQ_PROFIBUS_CONFIGURATION/>");
    }
    ScriptedMessageBoxes& boxes = *fx_->fx->boxes;
    boxes.shown.clear();
    bool everShown = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&everShown] {
      everShown = everShown || (PrintPreview::Instance() != nullptr && PrintPreview::Instance()->isVisible());
    });
    watch.start();
    PrintPreview::WriteAndShow(PrintProjectData::OpenProject(), print);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.shown.size(), 1, kPatience);
    QVERIFY2(boxes.shown[0].text.startsWith(LngText(message)), qPrintable(boxes.shown[0].text));
    QTRY_VERIFY_WITH_TIMEOUT(PrintPreview::Instance() == nullptr, kPatience);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    watch.stop();
    QVERIFY(WindowRegistry::Instance().OfType<PrintPreview>().isEmpty());
    if (!changed) QVERIFY(!everShown);
    QCOMPARE(dialogs_, 0);
    QCOMPARE(ReadAll(report), QByteArray("the report before"));
  }

  // A project file whose comments a script blew up to megabytes: the report
  // shows them cut at the bound, and the preview lays it out at once.
  void megabyteCommentsArePreviewedCutAtTheBound() {
    BusViewFixture::AddMasterSystem(1, 1, {5, 3}, QStringLiteral("Line A"));
    QVERIFY(SaveProject());
    const QString project = TheOpenProject().Path();
    QFile file(project);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QByteArray blown;
    while (blown.size() < (3 << 20)) blown += "blown up ";
    const int comments = text.count("<Comment Value=\"");
    QVERIFY(comments >= 3);
    text.replace("<Comment Value=\"", "<Comment Value=\"" + blown);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();

    const QString report = PrintProjectData::SaveProjectXMLDataInHTML();
    QVERIFY(!report.isEmpty());
    QVERIFY2(QFileInfo(report).size() < comments * 2 * PBCORE_TEXT_BOUND + 200000,
             qPrintable(QString::number(QFileInfo(report).size())));
    PrintPreview::GetDataFromMainForm(report, false);
    PrintPreview* window = PrintPreview::Instance();
    QTRY_VERIFY_WITH_TIMEOUT(window->Report()->IsComplete(), 30000);
    const QString shown = ReportText(*window->Report());
    QVERIFY(shown.contains(QString::fromLatin1(blown.left(PBCORE_TEXT_BOUND))));
    QVERIFY(!shown.contains(QString::fromLatin1(blown.left(PBCORE_TEXT_BOUND + 1))));
    QVERIFY(shown.contains(QStringLiteral("IO station 5")));
  }

  void cancelledPrintLeavesNoFile() {
    const QString report = SaveFourMasterProject();
    bool cancelled = false;
    // The print returns to the event loop while it works: Cancel is heard.
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&cancelled, &watch] {
      if (QProgressDialog* progress = ProgressNamed("PrintProgress")) {
        progress->findChild<QPushButton*>()->click();
        cancelled = true;
        watch.stop();
      }
    });
    watch.start();
    PrintPreview::GetDataFromMainForm(report, true);
    QVERIFY(cancelled);
    QCOMPARE(dialogs_, 1);
    QVERIFY(!QFile::exists(Pdf()));
    QVERIFY(!QFile::exists(Pdf() + QStringLiteral(".part")));

    // Printed whole, the file is there.
    PrintPreview::GetDataFromMainForm(report, true);
    QVERIFY(QFile::exists(Pdf()));
    QVERIFY(!QFile::exists(Pdf() + QStringLiteral(".part")));
  }

  // The pages reach the file in order, each with its number, whichever
  // worker thread painted it; Cancel pressed while pages are being printed
  // stops the print and leaves no file.
  void printWritesThePagesInOrderAndCancelStopsItMidway() {
    const QString report = SaveFourMasterProject();
    PrintPreview::ChunkChars = 600;
    PrintPreview::GetDataFromMainForm(report, true);
    QVERIFY(QFile::exists(Pdf()));
    const auto text = PdfText(Pdf());
    if (!text) QSKIP("pdftotext is not installed (scripts/setup-deps.sh installs it)");
    QStringList pages = text->split(QLatin1Char('\f'));
    if (pages.last().trimmed().isEmpty()) pages.removeLast();
    QVERIFY(pages.size() >= 10);
    for (int page = 0; page < pages.size(); ++page) {
      const QStringList lines = pages[page].trimmed().split(QLatin1Char('\n'));
      QCOMPARE(lines.last().trimmed(), QString::number(page + 1));
    }
    QFile::remove(Pdf());

    bool cancelled = false;
    QTimer watch;
    watch.setInterval(0);
    connect(&watch, &QTimer::timeout, this, [&cancelled, &watch] {
      for (QWidget* widget : QApplication::allWidgets()) {
        auto* progress = qobject_cast<QProgressDialog*>(widget);
        if (progress == nullptr || progress->objectName() != QLatin1String("PrintProgress") || progress->value() <= 0)
          continue;
        if (auto* button = progress->findChild<QPushButton*>()) {
          button->click();
          cancelled = true;
          watch.stop();
        }
      }
    });
    watch.start();
    PrintPreview::GetDataFromMainForm(report, true);
    QVERIFY(cancelled);
    QVERIFY(!QFile::exists(Pdf()));
    QVERIFY(!QFile::exists(Pdf() + QStringLiteral(".part")));
  }

  void captionFromTheMenuText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("mark and dots") << "Print pre@view..."
                                   << "Print preview";
    QTest::newRow("no dots") << "Vorschau"
                             << "Vorschau";
    QTest::newRow("three characters after the mark") << "A@bc"
                                                     << "";
    QTest::newRow("only dots") << "...."
                               << ".";
  }
  void captionFromTheMenuText() {
    QFETCH(QString, text);
    QFETCH(QString, caption);
    QCOMPARE(PrintPreview::CaptionFromMenuText(text).value_or(QString()), caption);
  }
};

QTEST_MAIN(ReportPrintTest)
#include "test_report_print.moc"
