// The start-up window: the program's first window. It loads the settings
// document, shows the splash picture and, after one tick of its timer, reads
// the program title, the vendor text and the link library's name, derives the
// edition code, refuses to run beside other instances, shows the main window
// and closes itself. While the main window loads, the start-up window stays
// on screen (until another window shows) and shows the progress of the
// project load that the start reports.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <functional>

// The edition code and the name of the running-instance test that a vendor
// text gives: 100 and "Plantdesk2.exe" when it holds "Varnex" (letter case
// counts), else 0 and "Trellan.exe".
struct Edition {
  int16_t oemVariant;
  QString processName;
};
Edition EditionFromVendor(const QString& vendor);

class SplashScreen : public QWidget {
  Q_OBJECT

 public:
  explicit SplashScreen(QWidget* parent = nullptr);

  // Runs the load sequence; false when the settings document could not be
  // loaded (the message has been shown and the window is closed).
  bool LoadWindow();

  // How the tick shows the main window; by default the program's main window.
  static void SetShowMainWindow(std::function<void()> show);

  // Exit code of the program when a start-up end stops it.
  static constexpr int kRefusedExitCode = 1;

  // The progress of the project load of the start, in thousandths (1000: the
  // load is over), shown in the start-up window while it hands over to the
  // main window; nothing while it does not.
  static void ShowStartupLoadProgress(int permille);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void TimerSplash_Timer();

 private:
  bool Form_Load();
  void HandOver();

  QLabel* Image1 = nullptr;
  QTimer* TimerSplash = nullptr;
  QProgressBar* LoadProgress = nullptr;
};
