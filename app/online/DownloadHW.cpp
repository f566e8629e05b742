#include "online/DownloadHW.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>

#include "mainwindow/TreLLAN.h"
#include "online/MonitorWindowParts.h"
#include "pbcore.h"
#include "project/ProjectWorkflow.h"
#include "services/AppGlobals.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/Help.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"
#include "services/WindowHelpers.h"
#include "services/WindowRegistry.h"

namespace {

constexpr int kHelpContext = 202;
// A download that does not end within this many polls is left to the engine,
// which joins its thread at its next start or when it is unloaded.
constexpr int kMaxFinalPolls = 60000 / 10;

}  // namespace

DownloadHW::DownloadHW(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("DownloadHW"));
  setModal(true);
  setFixedSize(TwipsToPixels(QSize(4680, 1335)));
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  lblDownload = new QLabel(this);
  lblDownload->setObjectName(QStringLiteral("lblDownload"));
  lblDownload->setGeometry(TwipsToPixels(QRect(120, 60, 4440, 390)));
  // A longer text of the language document takes a second line.
  lblDownload->setWordWrap(true);
  lblDownload->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  ProgressBar = new QProgressBar(this);
  ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
  ProgressBar->setGeometry(TwipsToPixels(QRect(120, 480, 4440, 375)));
  ProgressBar->setTextVisible(false);
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  connect(Timer1, &QTimer::timeout, this, &DownloadHW::Timer1_Timer);
}

DownloadHW::~DownloadHW() {
  Timer1->stop();
  if (DownloadActive()) WaitForEngine();
  if (registered_) WindowRegistry::Instance().Remove(this);
}

int32_t DownloadHW::GetDataFromMainForm(int32_t PBNo, QWidget* ParentForm) {
  PBNoVal = PBNo;
  parentForm_ = ParentForm;
  TreLLAN* main = TreLLAN::Instance();
  if (main != nullptr && !main->LogoPath.isEmpty()) setWindowIcon(QIcon(main->LogoPath));
  Form_Load();
  firstTick_ = true;
  HelpService::SetHelpContextID(this, kHelpContext);
  if (auto text = Lng(QStringLiteral("/DownLoadProgress"))) lblDownload->setText(*text);
  const QString title = LngText("/DownLoadTitel");

  PbCore& core = PbCore::Instance();
  core.SetTransferText(QString(PbCore::kCapacity, QLatin1Char(' ')));
  // Only an answered title is shown: a refused read leaves the blanks in
  // the buffer.
  const int32_t rc = core.PBCORE_GetSetMasterProperty(PBNo, PBTITEL, PBCORE_PROPERTY_GET, core.Transfer());
  if (rc >= 0 && core.TransferLength() >= 0)
    setWindowTitle(title + QLatin1Char(' ') + ReadableBeginning(core.TransferText()));
  else
    setWindowTitle(title);
  WidenToCaption(this, {lblDownload, ProgressBar});

  if (main != nullptr) {
    const QRect m = main->frameGeometry();
    move((m.left() + m.width()) / 2 + m.left() - width() / 2, (m.top() + m.height()) / 2 + m.top() - height() / 2);
  }
  return 0;
}

void DownloadHW::Form_Load() {
  if (!registered_) {
    WindowRegistry::Instance().Add(this);
    registered_ = true;
  }
  Globals().DownloadFinished = 0;
  started_ = false;
  ended_ = false;
  DownloadSteps = 0;
  RemainingSteps = 0;
  ProgressBar->setRange(0, 100);
  ProgressBar->setValue(0);
  Timer1->setInterval(kStartDelayMs);
  Timer1->start();
  if (Globals().OemVariant == 1) {
    // The hosting program's edition runs the whole download out of sight.
    hide();
    if (TreLLAN* main = TreLLAN::Instance()) main->hide();
  }
}

void DownloadHW::Timer1_Timer() {
  if (!Timer1->isActive()) return;
  if (firstTick_)
    StartDownload();
  else
    PollProgress();
}

void DownloadHW::StartDownload() {
  DownloadSteps = PbCore::Instance().PBCORE_CfgDownload(PBNoVal);
  if (DownloadSteps >= 0) {
    started_ = true;
    RemainingSteps = DownloadSteps;
    ProgressBar->setRange(0, DownloadSteps);
    ProgressBar->setValue(0);
    Timer1->setInterval(kPollIntervalMs);
    firstTick_ = false;
    return;
  }
  FinishFailure(DownloadSteps);
}

void DownloadHW::PollProgress() {
  int32_t remaining = RemainingSteps;
  const int32_t rc = PbCore::Instance().PBCORE_GetDownloadProgress(&remaining);
  if (rc < 0) {
    RemainingSteps = remaining;
    FinishFailure(rc, Globals().HostWindow != 0);
    return;
  }
  RemainingSteps = remaining;
  if (RemainingSteps != DownloadSteps) ProgressBar->setValue(DownloadSteps - RemainingSteps);
  if (RemainingSteps != 0) return;

  // Stopped before the pause and before any box, so no tick runs meanwhile.
  Timer1->stop();
  ended_ = true;
  QTimer::singleShot(kCompletionPauseMs, this, &DownloadHW::FinishSuccess);
}

void DownloadHW::FinishSuccess() {
  AppGlobals& g = Globals();
  if (g.OemVariant == 1) {
    ShowMainWindowAgain();
  } else {
    MsgBox(LngText("/DownloadComplete"), MsgOkOnly | MsgInformation, LngText("/Error/Information"));
  }
  g.DownloadOK = true;
  ProjectGlobals().ConfigDownloaded = true;
  g.DownloadFinished = 1;
  {
    WaitCursor busy;
    PbCore::Instance().PBCORE_Project_Changed();
  }
  close();
}

void DownloadHW::FinishFailure(int32_t code, bool handedOver) {
  Timer1->stop();
  ended_ = true;
  AppGlobals& g = Globals();
  if (g.OemVariant == 1) ShowMainWindowAgain();
  if (TreLLAN* main = TreLLAN::Instance()) main->MonitorModify = false;
  // -25 has taken the fatal path inside the binding already; a path choice
  // the user cancelled is no failure to report.
  const bool cancelled = code == PBCORE_ERR_COMMUNICATION && ErrorDef_PathChoiceCancelled();
  if (code != PBCORE_ERR_ENGINE_EXCEPTION && !cancelled)
    MsgBox(FailureText(code, handedOver), MsgOkOnly | MsgCritical, LngText("/Error/ErrDownLoad"));
  g.DownloadOK = false;
  g.DownloadFinished = 1;
  close();
}

QString DownloadHW::FailureHead(int32_t code) {
  // A code with a text of its own says what it is; the engine's general
  // refusal (and a code the program has no text for) says that the download
  // did not happen, and the engine's reason follows.
  const ErrorBoxSpec box = ErrorDef_BoxFor(code);
  if (box.messageKey != nullptr && *box.messageKey != '\0' && qstrcmp(box.messageKey, "/Error/ErrorGeneral") != 0) {
    if (auto text = Lng(QLatin1String(box.messageKey))) return *text;
  }
  return LngText(QStringLiteral("/Error/ErrDownLoadRefused"));
}

QString DownloadHW::FailureText(int32_t code, bool handedOver) const {
  PbCore& core = PbCore::Instance();
  // Refused for the master system's marks: which stations, and what to mend.
  if (code == PBCORE_ERR_MARKED) {
    const QString marked = MarkedRefusalText(core, PBNoVal, QStringLiteral("/Error/ErrDownloadMarked"));
    if (!marked.isEmpty()) return marked;
  }
  core.SetTransferText(QString(PbCore::kCapacity, QLatin1Char(' ')));
  int32_t logFlag = 0;
  int32_t extCode = 0;
  core.PBCORE_GetExtErrorInfo(&logFlag, &extCode, core.Transfer());
  // The engine's own reason (what the module or the hosting program answered,
  // or why there was no link) follows on lines of its own.
  const QString reason = core.TransferLength() > 0 ? core.TransferText() : QString();
  const QString crcr = QString(QChar(13)) + QChar(13);
  QString text;
  if (code != PBCORE_ERR_COMMUNICATION) {
    // Refused before or instead of an exchange with the module.
    text = FailureHead(code);
  } else if (handedOver) {
    // The module was never asked by us: a code without a cause of the host's
    // own would read as the module's refusal.
    text = LngText(QStringLiteral("/HW_Error/ErrHostDownload"));
    if (extCode != 0) text += crcr + ErrorDef_ComposeExtErrorText(logFlag, extCode);
  } else {
    text = ErrorDef_ComposeExtErrorText(logFlag, extCode);
  }
  if (!reason.isEmpty()) text = text.isEmpty() ? reason : text + crcr + reason;
  // Whatever the engine left unsaid, the box never stands empty.
  if (text.isEmpty()) text = FailureHead(code);
  return text;
}

void DownloadHW::ShowMainWindowAgain() {
  TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr) return;
  main->show();
  main->activateWindow();
  main->setFocus();
}

bool DownloadHW::Form_QueryUnload() {
  // While the download runs (and during the pause on the full bar) the
  // window stays: closing it would leave the transfer without its reader.
  if (Timer1->isActive() || (started_ && !Globals().DownloadFinished)) return false;
  Globals().DownloadFinished = 1;
  return true;
}

void DownloadHW::closeEvent(QCloseEvent* event) {
  if (!Form_QueryUnload()) {
    event->ignore();
    return;
  }
  QDialog::closeEvent(event);
  if (registered_) {
    WindowRegistry::Instance().Remove(this);
    registered_ = false;
  }
}

void DownloadHW::reject() {
  // Escape closes a dialog without a close event; it asks the same question.
  if (!Form_QueryUnload()) return;
  QDialog::reject();
  if (registered_) {
    WindowRegistry::Instance().Remove(this);
    registered_ = false;
  }
}

void DownloadHW::WaitForEngine() {
  PbCore& core = PbCore::Instance();
  for (int n = 0; n < kMaxFinalPolls; ++n) {
    int32_t remaining = 0;
    const int32_t rc = core.PBCORE_GetDownloadProgress(&remaining);
    if (rc < 0 || remaining == 0) break;
  }
  ended_ = true;
}
