#include "online/NetworkscanProgressbar.h"

#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "mainwindow/TreLLAN.h"
#include "services/Conversions.h"
#include "services/Help.h"
#include "services/TrellanXml.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kHelpContext = 202;

}  // namespace

// A dialog to the window system: owned by the main window that is busy
// under it, it stays above that window when the user clicks there and comes
// back with it.
NetworkscanProgressbar::NetworkscanProgressbar(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
  setObjectName(QStringLiteral("NetworkscanProgressbar"));
  setFixedSize(TwipsToPixels(QSize(4680, 1335)));
  lblNetworkscan = new QLabel(this);
  lblNetworkscan->setObjectName(QStringLiteral("lblNetworkscan"));
  lblNetworkscan->setGeometry(TwipsToPixels(QRect(120, 120, 4440, 255)));
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(TwipsToPixels(QRect(120, 480, 4440, 375)));
  ProgressBar->setTextVisible(false);
  TimerProgessbar = new QTimer(this);
  TimerProgessbar->setObjectName(QStringLiteral("TimerProgessbar"));
  TimerProgessbar->setInterval(kTickMs);
  connect(TimerProgessbar, &QTimer::timeout, this, &NetworkscanProgressbar::TimerProgessbar_Timer);
  Form_Load();
}

NetworkscanProgressbar::~NetworkscanProgressbar() {
  if (registered_) WindowRegistry::Instance().Remove(this);
}

void NetworkscanProgressbar::Form_Load() {
  ProgressBar->setRange(1, 100);
  ProgressBar->setValue(1);
}

int32_t NetworkscanProgressbar::GetDataFromMainForm(QWidget* ParentForm) {
  parentForm_ = ParentForm;
  TreLLAN* main = TreLLAN::Instance();
  if (main != nullptr && !main->LogoPath.isEmpty()) setWindowIcon(QIcon(main->LogoPath));
  // Every opening starts the bar afresh, also on a window closed before.
  Form_Load();
  HelpService::SetHelpContextID(this, kHelpContext);
  if (auto text = Lng(QStringLiteral("/ScanProgress"))) {
    lblNetworkscan->setText(*text);
    setWindowTitle(*text);
  }
  if (main != nullptr) {
    const QRect m = main->frameGeometry();
    move((m.left() + m.width()) / 2 + m.left() - width() / 2, (m.top() + m.height()) / 2 + m.top() - height() / 2);
  }
  TimerProgessbar->start();
  return 0;
}

void NetworkscanProgressbar::UpdateProgressBar(int16_t NewProgress) {
  if (NewProgress == 100) {
    ProgressBar->setValue(100);
    TimerProgessbar->stop();
    close();
    return;
  }
  // A value outside the bar's range leaves the bar as it is.
  ProgressBar->setValue(NewProgress);
  if (isVisible()) repaint();
}

void NetworkscanProgressbar::TimerProgessbar_Timer() {
  const int next = ProgressBar->value() + 1;
  if (next >= kTimerLimit) {
    TimerProgessbar->stop();
    return;
  }
  UpdateProgressBar(static_cast<int16_t>(next));
}

void NetworkscanProgressbar::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!registered_) {
    WindowRegistry::Instance().Add(this);
    registered_ = true;
  }
}

void NetworkscanProgressbar::closeEvent(QCloseEvent* event) {
  // The user may close it at any time; the callers' later updates then show
  // nothing.
  TimerProgessbar->stop();
  QWidget::closeEvent(event);
  if (registered_) {
    WindowRegistry::Instance().Remove(this);
    registered_ = false;
  }
}
