// The report window: shows the project report as printed pages, or prints it
// without being shown. One window for the whole program, made on its first
// use; closing it destroys it, and the next call makes it again. One made
// for a print alone goes when the print has ended.
#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

#include "report/PrintProjectData.h"
#include "report/ReportStream.h"

class PagedReport;
class QAction;
class QProgressBar;
class QPushButton;
class QToolBar;
class ReportPageView;

class PrintPreview : public QWidget {
  Q_OBJECT

 public:
  ~PrintPreview() override;

  // The window while it exists, else nullptr.
  static PrintPreview* Instance();

  // Loads the report at HTML_Path; with myPrint prints it (the print dialog
  // first) from the shown window, or from a hidden one made for the print
  // and gone after it; else shows it modeless, centred on the screen. The
  // file is read and its pages laid out in the background: a preview call
  // returns at once, and the pages show as they are laid out.
  static void GetDataFromMainForm(const QString& HTML_Path, bool myPrint);
  // The same for the report of a saved project file, written as it is shown:
  // the first pages show while the rest is still being written. A print
  // waits for the whole report (its progress shows, with Cancel), then
  // prints it. Nothing without a project file.
  static void WriteAndShow(const PrintProjectData::Context& project, bool myPrint);

  // The caption of the window from a language text: without its access-key
  // marks and without the dots of a menu entry that opens a window.
  // nullopt leaves the caption as it is (a text of three characters or fewer).
  static std::optional<QString> CaptionFromMenuText(QString text);

  QToolBar* Toolbar = nullptr;
  QAction* cmdPrint = nullptr;
  QAction* cmdZoomIn = nullptr;
  QAction* cmdZoomOut = nullptr;
  QAction* cmdFitWidth = nullptr;
  ReportPageView* WebBrowser = nullptr;
  // While the report is written (or read) and its pages laid out: the
  // share done and what is being done (shown after a moment).
  QProgressBar* LayoutProgress = nullptr;
  QPushButton* cmdCancel = nullptr;

  // The myPrint value of the latest call.
  bool PrintRequested = false;
  // The report shown (its file), the run that makes its text, and its pages
  // so far.
  QString ReportPath() const { return reportPath_; }
  ReportStream* Stream() const { return stream_.get(); }
  PagedReport* Report() const { return report_.get(); }
  int PageCount() const;

  // Characters of the report laid out as one piece (tests make it small).
  static qsizetype ChunkChars;

 private slots:
  void cmdPrint_Click();
  void cmdCancel_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // What the run does before the pages are laid out.
  enum class Making { kWriting, kReading };

  PrintPreview();
  void Form_Load();
  void SetLanguage();
  static void Run(const QString& reportPath, const QString& projectPath, ReportStream::Source source, Making making,
                  bool myPrint);
  // Starts a run in this window; with `show` its pages are laid out here.
  void Begin(ReportStream::Source source, Making making, bool show);
  // Lays out the pieces of the run as they come.
  void ShowPieces();
  void ShowWindow();
  void StreamEnded(ReportOutcome outcome);
  // The run gave no report: the message of why, and the window goes.
  void NoReport(ReportOutcome outcome);
  void UpdateProgress();
  void HideProgress();
  QString PhaseText() const;
  // A print call: waits for the whole report, its progress in a dialog
  // with Cancel. kCancelled as well when another call replaced the run.
  ReportOutcome WaitForReport();
  // Loading has ended: a print call prints now.
  void DocumentComplete();
  // Prints the report of the run (the print dialog first).
  void PrintReport();

  static QPointer<PrintPreview>& Current();

  QString reportPath_;
  QString projectPath_;
  Making making_ = Making::kReading;
  std::unique_ptr<ReportStream> stream_;
  std::unique_ptr<PagedReport> report_;
  QTimer progressTick_;
  QElapsedTimer sinceBegin_;
  // A preview waits to show until its report has begun, so that a project
  // file that gives no report says so without a window.
  bool showPending_ = false;
  // A print runs from this window's call (the wait for its report, the
  // print dialog, the pages): the window stays until it has stopped.
  int busy_ = 0;
  bool closeWhenIdle_ = false;
  // The texts of what is being done.
  QString writingText_ = QStringLiteral("Writing the report");
  QString readingText_ = QStringLiteral("Reading the report");
  QString layingOutText_ = QStringLiteral("Laying out the pages");
};
