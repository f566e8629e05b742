// The scan progress window: a small modeless window with a bar that shows
// that work goes on while the bus view starts the master module for a network
// scan and while the first scan runs. The bar creeps forward on its own timer
// (one step per 100 ms, never past 94); the callers set milestones with
// UpdateProgressBar, and 100 closes the window.
#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>

class QLabel;
class QProgressBar;
class QTimer;

class NetworkscanProgressbar : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTickMs = 100;
  // The timer stops before the bar reaches this value; only the callers go
  // beyond it.
  static constexpr int kTimerLimit = 95;

  // `parent`: the window that owns it (the main window, busy while the
  // module starts).
  explicit NetworkscanProgressbar(QWidget* parent = nullptr);
  ~NetworkscanProgressbar() override;

  // Prepares the window (bar at 1, text, place over the main window) and
  // starts its timer. The caller shows it. Always answers 0.
  int32_t GetDataFromMainForm(QWidget* ParentForm);

  // 100 sets the bar full and closes the window; any other value within the
  // bar's range 1 to 100 sets the bar, which is drawn at once so that it
  // moves even while the caller keeps the window thread busy.
  void UpdateProgressBar(int16_t NewProgress);

  QLabel* lblNetworkscan = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTimer* TimerProgessbar = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private slots:
  void TimerProgessbar_Timer();

 private:
  void Form_Load();

  QPointer<QWidget> parentForm_;
  bool registered_ = false;
};
