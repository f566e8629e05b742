// The start-up window: the program's first window. It loads the settings
// document, shows the splash picture and, after one tick of its timer, reads
// the program title, the vendor text and the link library's name, derives the
// edition code, refuses to run beside other instances, closes itself and shows
// the main window.
#pragma once

#include <QLabel>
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

 private slots:
  void TimerSplash_Timer();

 private:
  bool Form_Load();

  QLabel* Image1 = nullptr;
  QTimer* TimerSplash = nullptr;
};
