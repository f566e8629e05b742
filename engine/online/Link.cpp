/*
 * Sends mails to a module over the bound link functions and takes its answers. Exchange runs one
 * round: LinkSendMail passes the mail gate and sends, then ReceiveResponseMail or LinkReceiveMail
 * takes the answer, and the result becomes an outcome. A failed round has its log entry, error
 * text and link status set there, while a fault answer goes back for HandleFaultAnswer or the
 * caller. The open path is shared through the engine, and the alarm record and path owner are
 * changed under engine.online.mutex.
 */
#include "online/Link.h"

#include <cstdio>
#include <vector>

#include "online/Logs.h"
#include "online/MailGate.h"
#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

const LinkBinding& Bound(OnlineEngine& engine) {
  return engine.frame.link;
}

// The format must hold exactly one unsigned conversion, and text beyond 63 characters is cut. The
// four digits are a minimum: 0x5 prints as 0x0005, while a larger status keeps all its digits.
std::string Hex4(const char* format, unsigned value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// The lock covers the whole update, so a reader holding the same mutex sees the count and the
// values of one indication together.
void FillAlarmRecord(OnlineEngine& engine, const MailboxMessage& mail) {
  std::lock_guard lock(engine.online.mutex);
  AlarmRecord& a = engine.online.alarm;
  ++a.indicationCount;
  for (size_t i = 0; i < 3; ++i) {
    // Each of the first three words is split into high and low byte: 0x1234 in word 0 gives
    // values[0] = 0x12 and values[1] = 0x34.
    a.values[2 * i] = mail.aiExtended[i] >> 8;
    a.values[2 * i + 1] = mail.aiExtended[i] & 0xFF;
  }
  a.extended7 = mail.aiExtended[7];
  a.dataSize = mail.iDataSize;
  a.data = mail.abyData;
}

}  // namespace

uint32_t LinkSelectPath(OnlineEngine& engine, int32_t pathId, QVS_PATH* path) {
  const auto& link = Bound(engine);
  if (link.selectPath == nullptr) return kLinkNotBound;
  return link.selectPath(pathId, path);
}

uint32_t LinkUserSelectPath(OnlineEngine& engine, int32_t* pathId, QVS_PATH* path) {
  const auto& link = Bound(engine);
  if (link.userSelectPath == nullptr) return kLinkNotBound;
  return link.userSelectPath(pathId, path);
}

uint32_t LinkSendMail(OnlineEngine& engine, QVS_PATH path, const MailboxMessage& mail, uint16_t timeoutMs,
                      const char* logTitle) {
  // This must stay first: the gate may throw, and a refused mail must leave no log entry.
  PassMailGate(engine);
  // The title is passed as an argument to "%s", so a percent sign in it is not taken as a
  // conversion. Logging comes before the path check, so a mail stopped there still shows in the
  // log.
  if (logTitle != nullptr) LogMail(engine, mail, "%s", logTitle);
  const auto& link = Bound(engine);
  if (link.sendMail == nullptr) return kLinkNotBound;
  // A path closed since the sender took it is no way to the module: the mail
  // fails as on a path the link does not know.
  if (path == nullptr || path != engine.online.openPath.load()) return QVS_STATUS_FAILURE;
  QvsMailbox wire = mail.ToWire();
  return link.sendMail(path, &wire, timeoutMs);
}

uint32_t LinkReceiveMail(OnlineEngine& engine, QVS_PATH path, MailboxMessage& mail, uint16_t timeoutMs) {
  const auto& link = Bound(engine);
  if (link.receiveMail == nullptr) return kLinkNotBound;
  if (path == nullptr) return QVS_STATUS_FAILURE;
  // The buffer goes out with what the caller preset in it: a receive that
  // delivers nothing leaves it as it was.
  QvsMailbox wire = mail.ToWire();
  const uint32_t status = link.receiveMail(path, &wire, timeoutMs);
  // The mail is overwritten whatever the status, so callers must look at the status before they
  // use its fields.
  mail = MailboxMessage::FromWire(wire);
  return status;
}

void LinkDestroyPath(OnlineEngine& engine, QVS_PATH path) {
  const auto& link = Bound(engine);
  if (link.destroyPath != nullptr) link.destroyPath(path);
}

std::string LinkPathName(OnlineEngine& engine, QVS_PATH path) {
  const auto& link = Bound(engine);
  if (link.pathName == nullptr) return {};
  std::vector<char> text(256, '\0');
  link.pathName(path, text.data(), static_cast<uint32_t>(text.size()));
  // Ends the text even if the link filled all 256 bytes; a name is thus at most 255 characters
  // long.
  text.back() = '\0';
  return text.data();
}

// Keeps only the low 32 bits of a 64-bit handle, so the number serves for the log and cannot be
// turned back into a path.
int32_t PathNumber(QVS_PATH path) {
  return static_cast<int32_t>(reinterpret_cast<uintptr_t>(path));
}

// Loops until a mail arrives that is no alarm, or a receive fails. The time-out applies to each
// receive anew, so the whole wait can exceed timeoutMs when alarms come in between.
uint32_t ReceiveResponseMail(OnlineEngine& engine, QVS_PATH path, MailboxMessage& answer, uint16_t timeoutMs) {
  for (;;) {
    const uint32_t status = LinkReceiveMail(engine, path, answer, timeoutMs);
    // Commands are compared only within the fieldbus family; a mail of another family is the
    // answer even if its command number equals an alarm's.
    if (status != 0 || answer.iInfo != kFamilyFieldbus) return status;
    if (answer.iCommand == kCmdAlarmIndication) {
      LogMail(engine, answer, "01: FB_QVM_MSAL1_ALARM_IND\n");
      FillAlarmRecord(engine, answer);
      MailboxMessage ack;
      // The acknowledgement repeats the iId of the indication it belongs to; the other fields not
      // set here keep their defaults.
      ack.iId = answer.iId;
      ack.iInfo = kFamilyFieldbus;
      ack.iCommand = kCmdAlarmIndication;
      ack.iFrameTotal = 1;
      ack.iFrameIndex = 1;
      LinkSendMail(engine, path, ack, engine.project.mailboxTimeouts.SendTimeout, "02: FB_QVM_MSAL1_ALARM_IND \n");
      continue;
    }
    if (answer.iCommand == kCmdAlarmConfirmation) {
      LogMail(engine, answer, "03: FB_QVM_MSAL1_ALARM_CON\n");
      continue;
    }
    return 0;
  }
}

// With a nonzero status the mail's fields are not read, so a caller without a usable mail may pass
// an empty one.
void FormatMailError(OnlineEngine& engine, uint32_t status, const MailboxMessage& mail) {
  std::string text = Hex4("Error code = 0x%04X\n", status);
  if (status == 0) {
    text += Hex4("iId       = 0x%04X\n", mail.iId);
    text += Hex4("iInfo     = 0x%04X\n", mail.iInfo);
    text += Hex4("iCommand  = 0x%04X\n", mail.iCommand);
    text += Hex4("iDataSize = 0x%04X\n", mail.iDataSize);
    const auto& x = mail.aiExtended;
    char buf[128];
    std::snprintf(buf, sizeof buf, "aiExtended[0..7] = 0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X\n", x[0],
                  x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
    text += buf;
  }
  engine.error.SetText(std::move(text));
}

void ClosePath(OnlineEngine& engine) {
  QVS_PATH path = engine.online.openPath.load();
  // Logged before the null check, so closing with no open path still leaves an entry, with path
  // number 0.
  WriteCommLogLine(engine, "QVS_DestroyPath(lxmyPath %d)\n", PathNumber(path));
  if (path != nullptr) LinkDestroyPath(engine, path);
  engine.online.openPath = nullptr;
  std::lock_guard lock(engine.online.mutex);
  engine.online.pathOwner = {};
}

ExchangeOutcome Exchange(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                         MailboxMessage& answer) {
  return Exchange(engine, request, title, by, answer, engine.project.mailboxTimeouts.SendTimeout);
}

// The path is loaded once, so the answer is awaited on the same path the request went out on, even
// if the open path changes meanwhile.
ExchangeOutcome Exchange(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                         MailboxMessage& answer, uint16_t sendTimeoutMs) {
  QVS_PATH path = engine.online.openPath.load();
  auto& timeouts = engine.project.mailboxTimeouts;
  uint32_t status = LinkSendMail(engine, path, request, sendTimeoutMs, title);
  if (status != 0) {
    LogMail(engine, request, "45: SendMailbox Error (eStatus: 0x%04X)\n", status);
    FormatMailError(engine, status, request);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    return ExchangeOutcome::Failed;
  }
  // Callers may reuse one answer for several requests. As the receive hands the buffer's contents
  // to the link, it is cleared here so nothing of an earlier answer remains.
  answer = MailboxMessage{};
  status = by == AnswerBy::Response ? ReceiveResponseMail(engine, path, answer, timeouts.ReceiveTimeout)
                                    : LinkReceiveMail(engine, path, answer, timeouts.ReceiveTimeout);
  if (status != 0) {
    // No answer was delivered, so an empty mail is logged rather than whatever the buffer holds.
    const MailboxMessage zeroed;
    LogMail(engine, zeroed, "44: ReceiveMailbox Error (eStatus: 0x%04X)\n", status);
    FormatMailError(engine, status, zeroed);
    engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
    return ExchangeOutcome::Failed;
  }
  return answer.IsFault() ? ExchangeOutcome::FaultAnswer : ExchangeOutcome::Answered;
}

// The link status is logged and stored as 0 because the transfer itself worked; the fault lies in
// the answer's iInfo and aiExtended[7], which the error text shows.
int32_t HandleFaultAnswer(OnlineEngine& engine, const MailboxMessage& answer) {
  LogMail(engine, answer, "46: QVS Response Fault (eStatus: 0x%04X)\n", 0u);
  char buf[96];
  std::snprintf(buf, sizeof buf, "rMail.iInfo = 0x%04X; rMail.aiExtended[7] = 0x%04X", answer.iInfo,
                answer.aiExtended[7]);
  engine.error.SetText(buf);
  if (engine.online.stopMonitorThread) engine.online.stopMonitorThread(engine);
  engine.error.SetLastLinkStatus(0);
  return PBCORE_ERR_COMMUNICATION;
}

// For callers with no use for fault details. On Failed nothing is left to do but return, since
// Exchange has already set the error text and link status.
int32_t ExchangeOrFail(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                       MailboxMessage& answer) {
  switch (Exchange(engine, request, title, by, answer)) {
    case ExchangeOutcome::Answered:
      return 0;
    case ExchangeOutcome::FaultAnswer:
      return HandleFaultAnswer(engine, answer);
    case ExchangeOutcome::Failed:
      break;
  }
  return PBCORE_ERR_COMMUNICATION;
}

}  // namespace pb::online
