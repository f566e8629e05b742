// The engine's side of the link library: the bound QVS_ functions, the
// receiving of answers (with the module's alarm mails acknowledged on the
// way), the mail error texts and the common handling of one exchange.
#pragma once

#include <cstdint>
#include <string>

#include "core/Mailbox.h"
#include "qvmlink.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// Link status when the link library is not bound (no set-up yet).
inline constexpr uint32_t kLinkNotBound = QVS_STATUS_LIBRARY;

uint32_t LinkSelectPath(OnlineEngine& engine, int32_t pathId, QVS_PATH* path);
uint32_t LinkUserSelectPath(OnlineEngine& engine, int32_t* pathId, QVS_PATH* path);
// Every mail to a module goes out here, and first through the mail gate
// (MailGate.h): one that the open path's owner does not take is neither
// logged nor sent, the gate throws MailRefused past every sender's own
// failure handling. A mail that passes is logged under `logTitle` (nothing
// when null) and sent over `path`, which must be the open path.
uint32_t LinkSendMail(OnlineEngine& engine, QVS_PATH path, const MailboxMessage& mail, uint16_t timeoutMs,
                      const char* logTitle = nullptr);
uint32_t LinkReceiveMail(OnlineEngine& engine, QVS_PATH path, MailboxMessage& mail, uint16_t timeoutMs);
void LinkDestroyPath(OnlineEngine& engine, QVS_PATH path);
std::string LinkPathName(OnlineEngine& engine, QVS_PATH path);

// The number a path handle is logged as.
int32_t PathNumber(QVS_PATH path);

// Receives the answer to a request, acknowledging alarm indications and
// skipping alarm confirmations that arrive before it.
uint32_t ReceiveResponseMail(OnlineEngine& engine, QVS_PATH path, MailboxMessage& answer, uint16_t timeoutMs);

// LastErrorText for a failed mail; with status 0 (a fault answer) it lists the mail's fields.
void FormatMailError(OnlineEngine& engine, uint32_t status, const MailboxMessage& mail);

// Closes the open path: logs "QVS_DestroyPath", destroys it when open and
// forgets it.
void ClosePath(OnlineEngine& engine);

// How the answer of an exchange is taken.
enum class AnswerBy {
  Receive,   // LinkReceiveMail
  Response,  // ReceiveResponseMail (alarms handled on the way)
};

enum class ExchangeOutcome {
  Answered,     // the answer is in `answer` and is no fault
  FaultAnswer,  // the module answered with a fault; the caller judges it (HandleFaultAnswer)
  Failed,       // send or receive failed; handled, the result is -8
};

// One request and its answer with the common outcome handling of a failed
// send or receive. The request is logged under `title` first (no entry when
// `title` is null). A fault answer is handed back for the caller to judge.
ExchangeOutcome Exchange(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                         MailboxMessage& answer);
// The same with a send time-out of its own in place of the project's.
ExchangeOutcome Exchange(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                         MailboxMessage& answer, uint16_t sendTimeoutMs);

// The common handling of a fault answer: log entry, error text, monitor
// stopped, LastLinkStatus 0. Returns -8.
int32_t HandleFaultAnswer(OnlineEngine& engine, const MailboxMessage& answer);

// Exchange with every fault treated by the common handling: 0 when answered,
// -8 otherwise.
int32_t ExchangeOrFail(OnlineEngine& engine, const MailboxMessage& request, const char* title, AnswerBy by,
                       MailboxMessage& answer);

}  // namespace pb::online
