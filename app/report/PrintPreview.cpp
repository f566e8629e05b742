#include "report/PrintPreview.h"

#include <QAction>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>

#include "mainwindow/TreLLAN.h"
#include "report/PagedReport.h"
#include "report/ReportChunks.h"
#include "report/ReportPageView.h"
#include "report/ReportPrinter.h"
#include "services/Conversions.h"
#include "services/HeapTuning.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kPrintPreviewHelpContext = 90;

// A run that gave no report, for a reason the user is told.
bool Failed(ReportOutcome outcome) {
  return outcome != ReportOutcome::kDone && outcome != ReportOutcome::kCancelled;
}
// The report fills the window's client area of the design.
const QSize kClientTwips(12165, 10710);
// Work that takes longer than this shows its progress and Cancel.
constexpr int kProgressAfterMs = 400;
constexpr int kProgressTickMs = 100;
constexpr int kProgressSteps = 1000;

}  // namespace

qsizetype PrintPreview::ChunkChars = 16 * 1024;

QPointer<PrintPreview>& PrintPreview::Current() {
  static QPointer<PrintPreview> current;
  return current;
}

PrintPreview* PrintPreview::Instance() {
  return Current().data();
}

PrintPreview::PrintPreview() : QWidget(TreLLAN::Instance(), Qt::Window) {
  setObjectName(QStringLiteral("PrintPreview"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QStringLiteral("Print Preview"));
  resize(TwipsToPixels(kClientTwips));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  Toolbar = new QToolBar(this);
  Toolbar->setObjectName(QStringLiteral("Toolbar"));
  cmdPrint = Toolbar->addAction(QStringLiteral("&Print..."));
  cmdPrint->setObjectName(QStringLiteral("cmdPrint"));
  Toolbar->addSeparator();
  cmdZoomIn = Toolbar->addAction(QStringLiteral("Zoom in"));
  cmdZoomIn->setObjectName(QStringLiteral("cmdZoomIn"));
  cmdZoomOut = Toolbar->addAction(QStringLiteral("Zoom out"));
  cmdZoomOut->setObjectName(QStringLiteral("cmdZoomOut"));
  cmdFitWidth = Toolbar->addAction(QStringLiteral("Page width"));
  cmdFitWidth->setObjectName(QStringLiteral("cmdFitWidth"));
  layout->addWidget(Toolbar);

  WebBrowser = new ReportPageView(this);
  WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
  layout->addWidget(WebBrowser, 1);

  auto* status = new QHBoxLayout();
  status->setContentsMargins(6, 3, 6, 3);
  LayoutProgress = new QProgressBar(this);
  LayoutProgress->setObjectName(QStringLiteral("LayoutProgress"));
  LayoutProgress->hide();
  status->addWidget(LayoutProgress, 1);
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->hide();
  status->addWidget(cmdCancel);
  layout->addLayout(status);

  connect(cmdPrint, &QAction::triggered, this, &PrintPreview::cmdPrint_Click);
  connect(cmdZoomIn, &QAction::triggered, WebBrowser, &ReportPageView::zoomIn);
  connect(cmdZoomOut, &QAction::triggered, WebBrowser, &ReportPageView::zoomOut);
  connect(cmdFitWidth, &QAction::triggered, WebBrowser, &ReportPageView::fitToWidth);
  connect(cmdCancel, &QPushButton::clicked, this, &PrintPreview::cmdCancel_Click);
  LayoutProgress->setRange(0, kProgressSteps);
  progressTick_.setInterval(kProgressTickMs);
  connect(&progressTick_, &QTimer::timeout, this, &PrintPreview::UpdateProgress);

  WindowRegistry::Instance().Add(this);
  Form_Load();
}

PrintPreview::~PrintPreview() {
  WindowRegistry::Instance().Remove(this);
  // The pieces of a large plant's report are tens of megabytes: closed, the
  // window gives them back to the system. They were made on the run's thread,
  // which has ended, and go back to its arena as they are freed.
  const HeapGivenBackAsFreed givenBack;
  // The run's thread and the layout threads stop together.
  if (stream_ != nullptr) stream_->Cancel();
  WebBrowser->SetReport(nullptr);
  report_.reset();
  stream_.reset();
}

void PrintPreview::Form_Load() {
  HelpService::SetHelpContextID(this, kPrintPreviewHelpContext);
  HelpService::SetHelpContextID(WebBrowser, kPrintPreviewHelpContext);
  HelpService::InstallContextHelp(this);
  if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && !main->LogoPath.isEmpty())
    setWindowIcon(QIcon(main->LogoPath));
  SetLanguage();
}

void PrintPreview::SetLanguage() {
  if (const auto text = Lng(QStringLiteral("/Print"))) cmdPrint->setText(GetMenuWithAlt(*text));
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/ZoomIn"))) cmdZoomIn->setText(*text);
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/ZoomOut"))) cmdZoomOut->setText(*text);
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/PageWidth"))) cmdFitWidth->setText(*text);
  if (const auto text = Lng(QStringLiteral("/CmdCancel"))) cmdCancel->setText(*text);
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/Writing"))) writingText_ = *text;
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/Reading"))) readingText_ = *text;
  if (const auto text = Lng(QStringLiteral("/PrintPreviewForm/LayingOut"))) layingOutText_ = *text;
}

std::optional<QString> PrintPreview::CaptionFromMenuText(QString text) {
  text.remove(QLatin1Char('@'));
  if (text.size() <= 3) return std::nullopt;
  // The menu entry's dots say that it opens a window; the window's own
  // caption goes without them. A text without them is taken whole.
  if (text.endsWith(QLatin1String("..."))) text.chop(3);
  return text;
}

int PrintPreview::PageCount() const {
  return report_ != nullptr ? report_->PageCount() : 0;
}

void PrintPreview::GetDataFromMainForm(const QString& HTML_Path, bool myPrint) {
  Run(
      HTML_Path, QString(), [HTML_Path](ReportSink& sink) { return ReportChunks::Read(HTML_Path, sink); },
      Making::kReading, myPrint);
}

void PrintPreview::WriteAndShow(const PrintProjectData::Context& project, bool myPrint) {
  if (project.projectPath.isEmpty()) return;
  // The labels of the language shown now, read here: the language document
  // is the program thread's.
  ReportLabels& labels = PrintProjectData::Labels();
  labels.Load(project.hotStandbyEnabled);
  Run(
      PrintProjectData::ReportPathFor(project.projectPath), project.projectPath,
      [project, labels = labels](ReportSink& sink) { return PrintProjectData::Write(project, labels, sink); },
      Making::kWriting, myPrint);
}

void PrintPreview::Run(const QString& reportPath, const QString& projectPath, ReportStream::Source source,
                       Making making, bool myPrint) {
  PrintPreview* window = Instance();
  if (window == nullptr) {
    window = new PrintPreview();
    Current() = window;
  }
  window->PrintRequested = myPrint;
  window->reportPath_ = reportPath;
  window->projectPath_ = projectPath;
  window->Begin(std::move(source), making, !myPrint || window->isVisible());
  if (!myPrint) {
    if (window->isVisible()) {
      window->ShowWindow();
    } else {
      window->showPending_ = true;
    }
    return;
  }

  // A window made only to own the print dialog is not kept hidden once the
  // print has ended: a hidden window left behind would stand in for the
  // preview and count among the open windows. The next preview makes a
  // fresh one. A print started while another runs leaves that one's owner.
  static int printsRunning = 0;
  const QPointer<PrintPreview> printing(window);
  ++printsRunning;
  ++window->busy_;
  const ReportOutcome outcome = window->WaitForReport();
  if (outcome == ReportOutcome::kDone) window->DocumentComplete();
  --printsRunning;
  if (printing == nullptr) return;
  --printing->busy_;
  if (Failed(outcome)) {
    printing->NoReport(outcome);
    return;
  }
  if (printing->closeWhenIdle_) printing->close();
  // A preview asked for meanwhile keeps it.
  if (printsRunning == 0 && printing != nullptr && !printing->isVisible() && !printing->showPending_ &&
      Current() == printing) {
    Current() = nullptr;
    printing->deleteLater();
  }
}

void PrintPreview::Begin(ReportStream::Source source, Making making, bool show) {
  // The run before goes, its thread and its pages with it.
  WebBrowser->SetReport(nullptr);
  stream_.reset();
  report_.reset();
  HideProgress();
  cmdPrint->setEnabled(true);
  making_ = making;
  stream_ = std::make_unique<ReportStream>(std::move(source), ChunkChars);
  connect(stream_.get(), &ReportStream::Ended, this, &PrintPreview::StreamEnded);
  connect(stream_.get(), &ReportStream::Restarted, this, [this] {
    if (report_ != nullptr) ShowPieces();
  });
  connect(stream_.get(), &ReportStream::Begun, this, [this] {
    if (showPending_) ShowWindow();
  });
  if (show) ShowPieces();
  LayoutProgress->setValue(0);
  sinceBegin_.start();
  progressTick_.start();
  stream_->Start();
}

void PrintPreview::ShowPieces() {
  WebBrowser->SetReport(nullptr);
  report_.reset();
  // The preview shows the pages as the default printer would print them.
  QPrinter printer(QPrinter::HighResolution);
  report_ = std::make_unique<PagedReport>(stream_->Pieces(), PageGeometry::Of(printer));
  connect(report_.get(), &PagedReport::Finished, this, &PrintPreview::UpdateProgress);
  WebBrowser->SetReport(report_.get());
  report_->Start();
}

void PrintPreview::ShowWindow() {
  showPending_ = false;
  if (const auto text = Lng(QStringLiteral("/PrintPreview"))) {
    if (const auto caption = CaptionFromMenuText(*text)) setWindowTitle(*caption);
  }
  if (!isVisible()) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
      const QRect available = screen->geometry();
      move(available.x() + (available.width() - width()) / 2, available.y() + (available.height() - height()) / 2);
    }
  }
  show();
  raise();
  activateWindow();
  UpdateProgress();
}

void PrintPreview::StreamEnded(ReportOutcome outcome) {
  if (outcome == ReportOutcome::kDone) {
    if (showPending_ && busy_ == 0) ShowWindow();
    UpdateProgress();
  }
  // A print call says why itself, once its wait is over.
  if (Failed(outcome) && busy_ == 0) NoReport(outcome);
}

void PrintPreview::NoReport(ReportOutcome outcome) {
  // No pages, the message of why, and the window goes.
  showPending_ = false;
  if (report_ != nullptr) report_->Cancel();
  progressTick_.stop();
  HideProgress();
  if (Current() == this) Current() = nullptr;
  PrintProjectData::TellUser(outcome, projectPath_, reportPath_);
  if (isVisible()) {
    close();
  } else {
    deleteLater();
  }
}

QString PrintPreview::PhaseText() const {
  if (stream_ != nullptr && !stream_->HasEnded()) return making_ == Making::kWriting ? writingText_ : readingText_;
  return layingOutText_;
}

void PrintPreview::UpdateProgress() {
  const bool laying = report_ != nullptr && !report_->IsComplete() && !report_->IsCancelled();
  const bool working = stream_ != nullptr && (!stream_->HasEnded() || laying);
  if (!working) {
    progressTick_.stop();
    HideProgress();
    return;
  }
  if (sinceBegin_.elapsed() < kProgressAfterMs) return;
  if (showPending_ && busy_ == 0) ShowWindow();
  if (!isVisible() || report_ == nullptr) return;
  // Half for the text, half for its pages: both only grow, and the pages
  // never run ahead of the text.
  const double done = (stream_->Done() + report_->LaidOutShare()) / 2;
  LayoutProgress->setValue(std::max(LayoutProgress->value(), qRound(done * kProgressSteps)));
  LayoutProgress->setFormat(PhaseText() + QStringLiteral(": %p%"));
  LayoutProgress->show();
  cmdCancel->show();
}

void PrintPreview::HideProgress() {
  LayoutProgress->hide();
  cmdCancel->hide();
}

void PrintPreview::cmdCancel_Click() {
  progressTick_.stop();
  HideProgress();
  if (stream_ == nullptr) return;
  const bool whole = stream_->HasEnded() && stream_->Outcome() == ReportOutcome::kDone;
  if (report_ != nullptr) report_->Cancel();
  stream_->Cancel();
  // A report cut short keeps the pieces of the pages shown and lets go of
  // those written ahead of them; it cannot be printed. One written whole
  // prints whole.
  if (!whole) stream_->Pieces()->KeepFirst(report_ != nullptr ? report_->ChunksLaidOut() : 0);
  cmdPrint->setEnabled(whole);
}

ReportOutcome PrintPreview::WaitForReport() {
  const QPointer<ReportStream> stream(stream_.get());
  if (stream == nullptr) return ReportOutcome::kCancelled;
  if (!stream->HasEnded()) {
    // Owned by the main window: this one may be hidden.
    QProgressDialog progress(TreLLAN::Instance());
    progress.setObjectName(QStringLiteral("ReportProgress"));
    progress.setLabelText(PhaseText());
    progress.setCancelButtonText(LngText("/CmdCancel"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setRange(0, kProgressSteps);
    progress.setMinimumDuration(kProgressAfterMs);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    progress.setValue(0);
    QEventLoop loop;
    connect(stream, &ReportStream::Ended, &loop, &QEventLoop::quit);
    // A run that another call replaces ends the wait as well.
    connect(stream, &QObject::destroyed, &loop, &QEventLoop::quit);
    connect(&progress, &QProgressDialog::canceled, &loop, [this, stream] {
      if (stream != nullptr && stream == stream_.get()) cmdCancel_Click();
    });
    QTimer tick;
    connect(&tick, &QTimer::timeout, &progress, [&progress, stream] {
      if (stream != nullptr) progress.setValue(qRound(stream->Done() * kProgressSteps));
    });
    tick.start(kProgressTickMs);
    loop.exec();
  }
  return stream != nullptr && stream->HasEnded() ? stream->Outcome() : ReportOutcome::kCancelled;
}

void PrintPreview::closeEvent(QCloseEvent* event) {
  if (busy_ > 0) {
    // The print running from this window's call stops first (the print
    // itself listens for this close as well); the window goes after it.
    closeWhenIdle_ = true;
    cmdCancel_Click();
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}

void PrintPreview::PrintReport() {
  // The report of the run: the pages the window shows, whatever another
  // program has done to the file since.
  if (stream_ == nullptr || !stream_->HasEnded() || stream_->Outcome() != ReportOutcome::kDone) return;
  const QStringList pieces = stream_->Pieces()->All();
  ++busy_;
  ReportPrinter::Print(pieces, ReportChunks::Title(pieces.value(0)), this);
  --busy_;
}

void PrintPreview::DocumentComplete() {
  if (PrintRequested) PrintReport();
}

void PrintPreview::cmdPrint_Click() {
  // Pressed while the report is still being written: it prints once it is
  // whole.
  const QPointer<PrintPreview> self(this);
  ++busy_;
  const ReportOutcome outcome = WaitForReport();
  if (outcome == ReportOutcome::kDone) PrintReport();
  if (self == nullptr) return;
  --busy_;
  if (Failed(outcome)) {
    NoReport(outcome);
  } else if (closeWhenIdle_) {
    close();
  }
}
