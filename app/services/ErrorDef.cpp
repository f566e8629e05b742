#include "services/ErrorDef.h"

#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/Processes.h"
#include "services/TrellanXml.h"

namespace {

constexpr QChar kCR = QChar(13);

const char* const kErrorGeneral = "/Error/ErrorGeneral";
const char* const kGroupTitle = "/Error/ErrGroupSyncFreeze";
const char* const kBaudrateTitle = "/Error/ErrBaudrate";

QString Key(const char* key) {
  return QString::fromLatin1(key);
}

}  // namespace

ErrorBoxSpec ErrorDef_BoxFor(int32_t code) {
  switch (code) {
    case -2:
      return {"/Error/ErrDPROutOfSpace", kErrorGeneral, 16};
    case -3:
      return {"/Error/ErrDPRNoAdd", kErrorGeneral, 16};
    case -4:
      return {"/Error/ErrBusAddrExist", kErrorGeneral, 16};
    case -5:
      return {"/Error/ErrElemetNotExist", kErrorGeneral, 16};
    case -6:
      return {"/Error/ErrSlaveSync", kGroupTitle, 16};
    case -7:
      return {"/Error/ErrSlaveFreeze", kGroupTitle, 16};
    case -8:
      return {"", nullptr, 16};  // text and title composed at the time
    case -9:
      return {"/Error/ErrExistRefRem", kErrorGeneral, 16};
    case -10:
      return {"/Error/ErrQVSPath", kErrorGeneral, 16};
    case -11:
      return {"/Error/ErrTagExist", kErrorGeneral, 16};
    case -12:
      return {"/Error/ErrCRC", kErrorGeneral, 20};
    case -13:
      return {"/Error/ErrMasterExist", kErrorGeneral, 16};
    case -14:
      return {"/Error/ErrSlavePropGroup", kGroupTitle, 16};
    case -15:
      return {"/Error/ErrGSDNotExist", kErrorGeneral, 16};
    case -16:
      return {"/Error/ErrAddSlaveModule", kErrorGeneral, 48};
    case -17:
      return {"/Error/ErrAddrOutsideIOData", kErrorGeneral, 64};
    case -18:
      return {"/Error/ErrMasterDontSuppBaudrate", kBaudrateTitle, 64};
    case -19:
      return {"/Error/ErrSlaveDontSuppBaudrate", kBaudrateTitle, 64};
    case -20:
      return {nullptr, nullptr, 0};
    case -21:
      return {"/Error/ErrBVTitelDouble", kErrorGeneral, 64};
    case -22:
      return {"/Error/ErrGSDNotComplete", kErrorGeneral, 64};
    case -25:
      return {"/Error/ErrGSDRuntime", kErrorGeneral, 48};
    case -27:
      return {"/Error/ErrGSDNoModules", kErrorGeneral, 48};
    case -28:
      return {"/Error/ErrMAX_USER_DATA_LEN_EXCEEDED", kErrorGeneral, 48};
    default:
      return {kErrorGeneral, nullptr, 16};  // -1 and every code without a box of its own
  }
}

namespace {

// The box for a result code; `reason`, when there is one, on lines of its own
// below the box's text.
int32_t ShowCodeBox(int32_t code, const QString& location, const QString& reason) {
  const ErrorBoxSpec box = ErrorDef_BoxFor(code);
  if (box.messageKey == nullptr) return 0;

  if (code == -8) {
    if (ErrorDef_PathChoiceCancelled()) return 0;
    PbCore& core = PbCore::Instance();
    const QString text = ErrorDef_ErrMessage_GetExtErrInfo();
    core.SetTransferText(text);
    const char* titleKey = Globals().MonitorModify() ? "/Error/ErrMonitorModifyMode" : "/Error/ErrDownLoad";
    // A missing title leaves it empty; the box is shown all the same.
    MsgBox(core.TransferText(), box.style, LngText(Key(titleKey)));
    return 7;
  }

  // Every other box reads its texts in the statement that shows it: a text
  // the language lacks means no box at all.
  const std::optional<QString> message = Lng(Key(box.messageKey));
  if (!message) return 0;
  std::optional<QString> title;
  if (box.titleKey != nullptr) {
    title = Lng(Key(box.titleKey));
    if (!title) return 0;
  }
  QString text = *message;
  if (code == -25) {
    text += location;
  } else if (box.titleKey == nullptr) {
    text += QStringLiteral(" in ") + location;
  }
  if (!reason.isEmpty()) text += QString(kCR) + kCR + ReadableBeginning(reason);
  const int answer = MsgBox(text, box.style, title);
  return code == -12 ? answer : 0;
}

}  // namespace

int32_t ErrorDef_ErrorMessage(int32_t code, const QString& location) {
  return ShowCodeBox(code, location, QString());
}

int32_t ErrorDef_RefusalMessage(int32_t code, const QString& location) {
  // The exchanges with the module and the fatal path compose their own texts.
  if (code == -8 || code == -12 || code == -25) return ErrorDef_ErrorMessage(code, location);
  return ShowCodeBox(code, location, EngineFailureReason(PbCore::Instance()));
}

QString ErrorDef_WithEngineReason(const QString& text) {
  const QString reason = EngineFailureReason(PbCore::Instance());
  if (reason.isEmpty()) return text;
  return text + QString(kCR) + kCR + ReadableBeginning(reason);
}

bool ErrorDef_PathChoiceCancelled() {
  // The engine reports a failed or cancelled user selection alike (no path);
  // the router's own status tells the cancel apart.
  constexpr int32_t kNoPathChosen = 1;
  constexpr int32_t kRouterAborted = 5;
  PbCore& core = PbCore::Instance();
  core.SetTransferText(QString(PbCore::kCapacity, QLatin1Char(' ')));
  int32_t logFlag = 0;
  int32_t extCode = 0;
  const int32_t linkStatus = core.PBCORE_GetExtErrorInfo(&logFlag, &extCode, core.Transfer());
  return extCode == kNoPathChosen && linkStatus == kRouterAborted;
}

QString ErrorDef_ErrMessage_GetExtErrInfo() {
  PbCore& core = PbCore::Instance();
  core.SetTransferText(QString(PbCore::kCapacity, QLatin1Char(' ')));
  int32_t logFlag = 0;
  int32_t extCode = 0;
  // A -25 here takes the fatal path inside the binding.
  core.PBCORE_GetExtErrorInfo(&logFlag, &extCode, core.Transfer());
  return ErrorDef_ComposeExtErrorText(logFlag, extCode);
}

QString ErrorDef_ComposeExtErrorText(int32_t logFlag, int32_t extCode) {
  const bool monitor = Globals().MonitorModify();
  auto hw = [](int n) { return LngText(QStringLiteral("/HW_Error/Err") + QString::number(n)); };
  const QString crcr = QString(kCR) + kCR;
  QString hardware;
  switch (extCode) {
    case 0: {
      // Monitor mode is asked before the download flag.
      const QString head = LngText(QStringLiteral("/Error/ErrDownLoadText")) + crcr;
      if (monitor)
        hardware = head + LngText(QStringLiteral("/Error/ErrOffline"));
      else if (Globals().DownloadRunning != 0)
        hardware = head + hw(0);
      else
        hardware = head + hw(1);
      break;
    }
    case 5:
      hardware = monitor ? hw(5) + crcr + LngText(QStringLiteral("/Error/ErrOffline")) : hw(5);
      break;
    default:
      if (extCode >= 1 && extCode <= 10) hardware = hw(extCode);
      break;
  }

  if (logFlag == 0) return hardware;
  if (logFlag != 1) return QString();
  // Without the hint's own text the whole message stays empty.
  const auto info = Lng(QStringLiteral("/HW_Error/ErrInfo"));
  if (!info) return QString();
  return hardware + crcr + *info + QLatin1Char(' ') + Globals().DefaultProjectFolder + QLatin1Char('/') +
         QLatin1String(PBCORE_COMM_LOG_NAME);
}

QString ErrorDef_LinkStatusText(int32_t linkStatus, const QString& engineText) {
  const char* key = nullptr;
  switch (linkStatus) {
    case 0:
      return engineText;
    case 1:
      key = "/HW_Error/TPErrOther";
      break;
    case 2:
      key = "/HW_Error/TPErrWinFail";
      break;
    case 3:
      key = "/HW_Error/TPErrMemAlloc";
      break;
    case 4:
      key = "/HW_Error/TPErrConfig";
      break;
    case 5:
      key = "/HW_Error/TPErrAborted";
      break;
    case 6:
      key = "/HW_Error/TPErrMemSize";
      break;
    case 7:
      key = "/HW_Error/TPErrOpen";
      break;
    case 8:
      key = "/HW_Error/TPErrNoHW";
      break;
    case 9:
      key = "/HW_Error/TPErrVeryfy";
      break;
    case 10:
      key = "/HW_Error/TPErrNotOpen";
      break;
    case 11:
      key = "/HW_Error/TPErrInvalidPathID";
      break;
    case 12:
      key = "/HW_Error/TPErrNullFunction";
      break;
    case 0x1000:
      key = "/HW_Error/QVSErrNotParallelPath";
      break;
    case 0x1001:
      key = "/HW_Error/QVSErrTimeout";
      break;
    case 0x1002:
      key = "/HW_Error/QVSErrParameter";
      break;
    case 0x1003:
      key = "/HW_Error/QVSErrUnsupported";
      break;
    default:
      return engineText;
  }
  return engineText + kCR + LngText(Key(key));
}

void ErrorDef_ErrPicturePath(const QString& path) {
  const auto message = Lng(QStringLiteral("/Error/ErrBitmapPath"));
  const auto title = Lng(Key(kErrorGeneral));
  if (!message || !title) return;
  MsgBox(*message + path, MsgInformation, *title);
}

void ErrorRuntimeDLL(int32_t code, const QString& name) {
  (void)code;
  // The fatal path always says why the program ends, in English when the
  // language document cannot give the words.
  const QString text =
      LngOr(QStringLiteral("/Error/ErrGSDRuntime"), QStringLiteral("An internal error occurred in the engine.")) + kCR +
      LngOr(QStringLiteral("/Error/ErrGSDRuntime1"), QStringLiteral("Failing call:")) + QLatin1Char(' ') + name + kCR +
      LngOr(QStringLiteral("/Error/ErrGSDRuntime2"), QStringLiteral("The program will be closed."));
  const QString title = LngOr(QStringLiteral("/Error/ErrGSDRuntimeTitel"), QStringLiteral("Fatal error"));
  MsgBoxNeverKept(text, MsgCritical, title);
  // The engine lets go of its link library; an engine that was never loaded
  // has nothing to let go of.
  if (PbCore::Instance().IsLoaded()) PbCore::Instance().PBCORE_Exit();
  KillOwnInstances();
}
