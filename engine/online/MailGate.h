// Whose the open path is, and the one gate every mail to a master module
// passes on its way out (LinkSendMail): a mail goes over the open path only
// where that path serves the master system the mail is sent for. No call
// needs a check of its own for that, and none can send around the gate.
//
// Whom a mail is for: on the caller's thread the current master system, or
// the master system a call names for itself (SendingFor); on the engine's own
// threads (download, monitor, module wait) the master system each was started
// for, as its record stood then, for they never read the project and the
// program may select another master system while they run.
#pragma once

#include <cstdint>
#include <exception>

#include "online/OnlineState.h"

namespace pb {
struct OnlineEngine;
}

namespace pb::online {

// What the gate throws for a mail it refuses, once the last error names the
// open path. Nothing was sent, logged or closed: the export barrier answers
// -10 (PBCORE_ERR_NO_PATH), and an engine thread ends as when the link had
// failed it, for the path it was working over has been taken from it.
class MailRefused final : public std::exception {
 public:
  const char* what() const noexcept override { return "the open path serves another master system"; }
};

// The owner a path opened now for master system `masterNo` (1 to 16) would
// carry: its number, the path identifier it opens by and its record's serial
// number.
PathOwner OwnerFor(const OnlineEngine& engine, int32_t masterNo);

// True when a path is open and its owner is `sender`.
bool PathServes(const OnlineEngine& engine, const PathOwner& sender);

// Sets the last error naming the open path for a request of master system
// `masterNo` that it does not serve; answers -10.
int32_t RefuseForeignPath(OnlineEngine& engine, int32_t masterNo);

// The mails of this thread are sent for one master system while the scope
// lives; a scope inside another stands for its own life only.
class SendingFor {
 public:
  // On the caller's thread, for the current master system: every export
  // begins so, so that a call made from inside another (through the message
  // pump or the path dialog) sends for what it is called for, not for the
  // master system of the call it is made inside.
  SendingFor();
  // On the caller's thread, for a call that acts for master system
  // `masterNo` whatever the caller selects meanwhile (the message pump and
  // the path dialog let it call the engine between the call's mails). Judged
  // by that master system's record as it stands when each mail goes.
  explicit SendingFor(int32_t masterNo);
  // On an engine thread, for the owner taken on the caller's thread as it
  // was started: the record as it stood then, which the thread never reads.
  explicit SendingFor(const PathOwner& startedFor);
  ~SendingFor();
  SendingFor(const SendingFor&) = delete;
  SendingFor& operator=(const SendingFor&) = delete;

  // Whom the mails of this thread are for now.
  static PathOwner Sender(const OnlineEngine& engine);

 private:
  enum class For { Current, Named, Started };
  For for_;
  int32_t masterNo_;      // Named
  PathOwner startedFor_;  // Started: the project is not read
  const SendingFor* outer_;
};

// The gate. Returns when a mail of this thread may go over the open path
// (or no path is open: the link fails the mail then, as ever); otherwise
// sets the refusal's text and throws MailRefused.
void PassMailGate(OnlineEngine& engine);

}  // namespace pb::online
