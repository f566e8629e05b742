#include "SplashScreen.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QPixmap>
#include <QScreen>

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

  close();
  WindowRegistry::Instance().Remove(this);
  ShowMainWindowFunction()();
  // From here on the program ends with its last window.
  QApplication::setQuitOnLastWindowClosed(true);
}
