// The configuration download window: starts the engine's download of one
// master system into the master module, follows its progress on a bar,
// reports the outcome and closes itself. The transfer itself runs on the
// engine's download thread; the window only starts it and reads its progress.
//
// The caller hands over its context with GetDataFromMainForm and then shows
// the window modally (or, in the edition with OemVariant 1, keeps it hidden
// and waits until Globals().DownloadFinished is set).
#pragma once

#include <QDialog>
#include <QPointer>

#include <cstdint>

class QLabel;
class QProgressBar;
class QTimer;

class DownloadHW : public QDialog {
  Q_OBJECT

 public:
  // The first tick starts the download; later ticks poll its progress. Each
  // poll costs the engine a 10 ms wait on the window thread, so polls are
  // spaced to leave the window responsive.
  static constexpr int kStartDelayMs = 200;
  static constexpr int kPollIntervalMs = 100;
  // How long the full bar stays on screen after a successful download.
  static constexpr int kCompletionPauseMs = 1000;

  explicit DownloadHW(QWidget* parent = nullptr);
  // A download that is still running when the window goes is waited for: the
  // engine's thread never outlives its window.
  ~DownloadHW() override;

  // Prepares the window for master system PBNo (caption, texts, position)
  // and arms the start. Always answers 0.
  int32_t GetDataFromMainForm(int32_t PBNo, QWidget* ParentForm);

  // Master system being downloaded (1 to 16).
  int32_t PBNoVal = 0;
  // Step count of the download (slaves + 2), negative when the start failed;
  // remaining steps of the last poll.
  int32_t DownloadSteps = 0;
  int32_t RemainingSteps = 0;

  QLabel* lblDownload = nullptr;
  QProgressBar* ProgressBar = nullptr;
  QTimer* Timer1 = nullptr;

  // True from the first tick that started the download until its outcome is
  // handled (the window refuses to close meanwhile).
  bool DownloadActive() const { return started_ && !ended_; }

 public slots:
  void reject() override;

 private slots:
  void Timer1_Timer();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void Form_Load();
  // Form_QueryUnload: true when the window may close now.
  bool Form_QueryUnload();
  void StartDownload();
  void PollProgress();
  void FinishSuccess();
  // Ends a failed start or poll: flags, the report of `code`, closing. A
  // failed poll under a hosting program is the host's failure: the engine
  // handed the whole download to it.
  void FinishFailure(int32_t code, bool handedOver = false);
  // The message of a failed download with result `code`: what failed, then
  // the engine's reason; never empty.
  QString FailureText(int32_t code, bool handedOver) const;
  // The first sentence for a failure that is no failed exchange.
  static QString FailureHead(int32_t code);
  void ShowMainWindowAgain();
  // Polls the engine until its download has ended (destruction while running).
  void WaitForEngine();

  QPointer<QWidget> parentForm_;
  bool firstTick_ = true;
  bool started_ = false;
  bool ended_ = false;
  bool registered_ = false;
};
