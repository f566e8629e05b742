#include "report/PrintPreview.h"

#include <QAction>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>

#include "mainwindow/TreLLAN.h"
#include "report/PagedReport.h"
#include "report/ReportChunks.h"
#include "report/ReportPageView.h"
#include "report/ReportPrinter.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kPrintPreviewHelpContext = 90;
// The report fills the window's client area of the design.
const QSize kClientTwips(12165, 10710);
// A layout that takes longer than this shows its progress and Cancel.
constexpr int kProgressAfterMs = 1000;

// The report file was written by this program a moment before it was read:
// one that is gone or changed meanwhile was touched by another program.
void ShowReportFileChanged(const QString& path) {
  MsgBox(LngText("/Error/ErrReportFileChanged") + QLatin1Char('\r') + QDir::toNativeSeparators(path),
         MsgOkOnly | MsgCritical, LngText("/Error/ErrorGeneral"));
}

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

  WindowRegistry::Instance().Add(this);
  Form_Load();
}

PrintPreview::~PrintPreview() {
  WindowRegistry::Instance().Remove(this);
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
  PrintPreview* window = Instance();
  if (window == nullptr) {
    window = new PrintPreview();
    Current() = window;
  }
  window->PrintRequested = myPrint;
  window->reportPath_ = HTML_Path;
  if (!myPrint || window->isVisible()) window->StartPreview();
  if (myPrint) {
    // A window made only to own the print dialog is not kept hidden once the
    // print has ended: a hidden window left behind would stand in for the
    // preview and count among the open windows. The next preview makes a
    // fresh one. A print started while another runs leaves that one's owner.
    static int printsRunning = 0;
    const QPointer<PrintPreview> printing(window);
    ++printsRunning;
    window->DocumentComplete();
    --printsRunning;
    if (printing != nullptr && printsRunning == 0 && !printing->isVisible() && Current() == printing) {
      Current() = nullptr;
      printing->deleteLater();
    }
    return;
  }

  if (const auto text = Lng(QStringLiteral("/PrintPreview"))) {
    if (const auto caption = CaptionFromMenuText(*text)) window->setWindowTitle(*caption);
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect available = screen->geometry();
    window->move(available.x() + (available.width() - window->width()) / 2,
                 available.y() + (available.height() - window->height()) / 2);
  }
  window->show();
  window->raise();
  window->activateWindow();
}

void PrintPreview::StartPreview() {
  WebBrowser->SetReport(nullptr);
  LayoutProgress->hide();
  cmdCancel->hide();
  // The preview shows the pages as the default printer would print them.
  QPrinter printer(QPrinter::HighResolution);
  // The file is read and cut on a worker thread as well; whether it could be
  // read is told here once the layout has ended.
  auto unreadable = std::make_shared<std::atomic<bool>>(false);
  report_ = std::make_unique<PagedReport>(
      [path = reportPath_, unreadable](const std::atomic<bool>& cancelled) {
        const std::optional<QString> text = ReportChunks::ReadHtml(path);
        if (!text) *unreadable = true;
        return text ? ReportChunks::Split(*text, ChunkChars, &cancelled) : QStringList();
      },
      PageGeometry::Of(printer));
  PagedReport* report = report_.get();
  LayoutProgress->setRange(0, 0);
  connect(report, &PagedReport::Progress, LayoutProgress, [this](int done, int total) {
    LayoutProgress->setRange(0, total);
    LayoutProgress->setValue(done);
  });
  connect(report, &PagedReport::Finished, this, [this, unreadable, path = reportPath_] {
    LayoutProgress->hide();
    cmdCancel->hide();
    if (*unreadable) ShowReportFileChanged(path);
  });
  QTimer::singleShot(kProgressAfterMs, report, [this, report] {
    if (report->IsComplete() || report->IsCancelled()) return;
    LayoutProgress->show();
    cmdCancel->show();
  });
  WebBrowser->SetReport(report);
  report->Start();
}

void PrintPreview::cmdCancel_Click() {
  if (report_ != nullptr) report_->Cancel();
  LayoutProgress->hide();
  cmdCancel->hide();
}

void PrintPreview::PrintReport() {
  // The shown preview prints the pieces it laid out: the pages the user sees,
  // whatever another program has done to the file since.
  if (isVisible() && report_ != nullptr && report_->HasPieces() && !report_->PieceTexts()->isEmpty()) {
    const std::shared_ptr<const QStringList> pieces = report_->PieceTexts();
    ReportPrinter::Print(*pieces, ReportChunks::Title(pieces->first()), this);
    return;
  }
  const std::optional<QString> text = ReportChunks::ReadHtml(reportPath_);
  // A report that could not be read whole prints nothing rather than an
  // empty page or part of one, and says why.
  if (!text) {
    ShowReportFileChanged(reportPath_);
    return;
  }
  ReportPrinter::Print(ReportChunks::Split(*text, ChunkChars), ReportChunks::Title(*text), this);
}

void PrintPreview::DocumentComplete() {
  if (PrintRequested) PrintReport();
}

void PrintPreview::cmdPrint_Click() {
  PrintReport();
}
