#include "SplashScreen.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

#include <algorithm>

#include "mainwindow/TreLLAN.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/MessageBoxes.h"
#include "services/Processes.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

// Client area of the window as designed, in twips.
constexpr int kWidthTwips = 7575;
constexpr int kHeightTwips = 4155;
constexpr int kTickMs = 500;

// The start-up window while it hands over to the main window, if it shows.
SplashScreen*& HandingOver() {
  static SplashScreen* splash = nullptr;
  return splash;
}

std::function<void()>& ShowMainWindowFunction() {
  static std::function<void()> show = [] {
    auto* window = new TreLLAN();
    window->show();
  };
  return show;
}

}  // namespace

Edition EditionFromVendor(const QString& vendor) {
  if (vendor.contains(QLatin1String("Varnex"), Qt::CaseSensitive)) return {100, QStringLiteral("Plantdesk2.exe")};
  return {0, QStringLiteral("Trellan.exe")};
}

void SplashScreen::SetShowMainWindow(std::function<void()> show) {
  ShowMainWindowFunction() = std::move(show);
}

SplashScreen::SplashScreen(QWidget* parent) : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  setObjectName(QStringLiteral("SplashScreen"));
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFixedSize(TwipsToPixels(QSize(kWidthTwips, kHeightTwips)));
  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setGeometry(TwipsToPixels(QRect(0, 0, kWidthTwips, kHeightTwips)));
  Image1->setScaledContents(true);
  // Along the foot of the picture; shown only while a load reports progress.
  LoadProgress = new QProgressBar(this);
  LoadProgress->setObjectName(QStringLiteral("LoadProgress"));
  LoadProgress->setRange(0, 100);
  LoadProgress->setTextVisible(false);
  LoadProgress->setGeometry(0, height() - 8, width(), 8);
  LoadProgress->hide();
  TimerSplash = new QTimer(this);
  TimerSplash->setObjectName(QStringLiteral("TimerSplash"));
  TimerSplash->setInterval(kTickMs);
  connect(TimerSplash, &QTimer::timeout, this, &SplashScreen::TimerSplash_Timer);
  WindowRegistry::Instance().Add(this);
}

bool SplashScreen::LoadWindow() {
  return Form_Load();
}

bool SplashScreen::Form_Load() {
  AppGlobals& g = Globals();
  g.XmlRoot = QStringLiteral("/TRELLAN");

  if (!SetTrellanXmlDok()) {
    close();
    WindowRegistry::Instance().Remove(this);
    return false;
  }

  setWindowTitle(QString());

  if (const auto logo = Setting(QStringLiteral("LogoBitmap"))) {
    const QIcon icon(ProgramFile(*logo));
    if (!icon.isNull() && QFileInfo(ProgramFile(*logo)).isFile()) setWindowIcon(icon);
  }

  // A missing key shows the picture as "1" does; any other text hides the
  // window, which still waits for its tick.
  const auto showSplash = Setting(QStringLiteral("ShowSplashScreen"));
  if (!showSplash || *showSplash == QLatin1String("1")) {
    if (const auto picture = Setting(QStringLiteral("SplashScreen"))) {
      const QPixmap pixmap(ProgramFile(*picture));
      if (!pixmap.isNull()) Image1->setPixmap(pixmap);
    }
    Image1->setGeometry(Image1->x(), Image1->y(), width(), height());
    setVisible(true);
  } else {
    setVisible(false);
  }

  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    move(area.x() + area.width() / 2 - width() / 2, area.y() + area.height() / 2 - height() / 2);
  }

  TimerSplash->start();
  return true;
}

void SplashScreen::HandOver() {
  // The main window loads before it shows (a project named on the command
  // line included): the start-up window stays meanwhile, so that the program
  // shows at once and the load's progress can be seen, and gives way to the
  // first other window that shows (a message or the main window).
  if (isVisible()) {
    HandingOver() = this;
    qApp->installEventFilter(this);
  }
  ShowMainWindowFunction()();
  qApp->removeEventFilter(this);
  HandingOver() = nullptr;
}

bool SplashScreen::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched != this && watched->isWidgetType()) {
    const auto* widget = static_cast<QWidget*>(watched);
    if (widget->isWindow() && (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog)) hide();
  }
  return QWidget::eventFilter(watched, event);
}

void SplashScreen::ShowStartupLoadProgress(int permille) {
  SplashScreen* splash = HandingOver();
  if (splash == nullptr || !splash->isVisible()) return;
  const int percent = std::clamp(permille, 0, 1000) / 10;
  if (splash->LoadProgress->isVisible() && splash->LoadProgress->value() == percent) return;
  splash->LoadProgress->setValue(percent);
  splash->LoadProgress->show();
  // The load runs on this thread and no events are handled until it ends:
  // painted at once, without letting any other work in.
  splash->repaint();
}

void SplashScreen::TimerSplash_Timer() {
  TimerSplash->stop();
  AppGlobals& g = Globals();

  QString title;
  if (const auto text = Setting(QStringLiteral("TrellanTitel"))) title = *text + QLatin1Char(' ');
  if (const auto vendor = Setting(QStringLiteral("Vendor"))) g.VendorName = *vendor;
  if (const auto dll = Setting(QStringLiteral("DLLName"))) g.InterfaceDllName = *dll;

  const Edition edition = EditionFromVendor(g.VendorName);
  g.OemVariant = edition.oemVariant;

  if (API_Functions_FindApp(edition.processName)) {
    MsgBox(title + QStringLiteral(" is running."), MsgOkOnly);
    close();
    WindowRegistry::Instance().Remove(this);
    QCoreApplication::exit(kRefusedExitCode);
    return;
  }

  // Out of the program's windows before the main window loads: closing the
  // project windows there unloads every window listed.
  WindowRegistry::Instance().Remove(this);
  HandOver();
  close();
  // From here on the program ends with its last window.
  QApplication::setQuitOnLastWindowClosed(true);
}
