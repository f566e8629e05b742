#include "report/PrintPreview.h"

#include <QAction>
#include <QGuiApplication>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QTextDocument>
#include <QToolBar>
#include <QVBoxLayout>

#include "mainwindow/TreLLAN.h"
#include "report/ReportPrinter.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kPrintPreviewHelpContext = 90;
// The report fills the window's client area of the design.
const QSize kClientTwips(12165, 10710);

}  // namespace

QPointer<PrintPreview>& PrintPreview::Current() {
  static QPointer<PrintPreview> current;
  return current;
}

PrintPreview* PrintPreview::Instance() {
  return Current().data();
}

PrintPreview::PrintPreview() : QWidget(TreLLAN::Instance(), Qt::Window), document_(std::make_unique<QTextDocument>()) {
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

  WebBrowser = new QPrintPreviewWidget(this);
  WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
  layout->addWidget(WebBrowser, 1);

  connect(cmdPrint, &QAction::triggered, this, &PrintPreview::cmdPrint_Click);
  connect(cmdZoomIn, &QAction::triggered, WebBrowser, [this] { WebBrowser->zoomIn(); });
  connect(cmdZoomOut, &QAction::triggered, WebBrowser, [this] { WebBrowser->zoomOut(); });
  connect(cmdFitWidth, &QAction::triggered, WebBrowser, &QPrintPreviewWidget::fitToWidth);
  connect(WebBrowser, &QPrintPreviewWidget::paintRequested, this, &PrintPreview::WebBrowser_PaintRequested);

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
  return WebBrowser->pageCount();
}

void PrintPreview::GetDataFromMainForm(const QString& HTML_Path, bool myPrint) {
  PrintPreview* window = Instance();
  if (window == nullptr) {
    window = new PrintPreview();
    Current() = window;
  }
  window->PrintRequested = myPrint;
  window->reportPath_ = HTML_Path;
  const bool loaded = ReportPrinter::LoadHtml(HTML_Path, *window->document_);
  window->WebBrowser->updatePreview();
  if (myPrint) {
    // A report that could not be read prints nothing rather than an empty page.
    if (loaded) window->DocumentComplete();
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

void PrintPreview::DocumentComplete() {
  if (PrintRequested) ReportPrinter::Print(*document_, this);
}

void PrintPreview::cmdPrint_Click() {
  ReportPrinter::Print(*document_, this);
}

void PrintPreview::WebBrowser_PaintRequested(QPrinter* printer) {
  ReportPrinter::PrintPages(*document_, printer);
}
