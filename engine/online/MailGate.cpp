#include "online/MailGate.h"

#include <string>

#include "online/OnlineEngine.h"

namespace pb::online {

namespace {

// The innermost scope of this thread; none: the current master system. In
// the static TLS block: the program loads the engine with dlopen, and the
// leak checker the tests run under faults reading a dlopen'ed library's
// dynamic TLS at exit.
thread_local const SendingFor* innermost __attribute__((tls_model("initial-exec"))) = nullptr;

}  // namespace

PathOwner OwnerFor(const OnlineEngine& engine, int32_t masterNo) {
  // No path is ever opened for a number outside the slots.
  if (masterNo < 1 || masterNo > kMasterSlotCount) return {masterNo, 0, 0};
  const MasterRecord& master = engine.project.Masters[static_cast<size_t>(masterNo - 1)];
  // With a hosting program that names the path, that path is every master
  // system's (the opening stores it in the record too).
  const int32_t pathId = engine.frame.hostMode == 1 ? engine.frame.setupPathId : master.lPathId;
  return {masterNo, pathId, master.SerialNumber};
}

bool PathServes(const OnlineEngine& engine, const PathOwner& sender) {
  if (engine.online.openPath.load() == nullptr) return false;
  std::lock_guard lock(engine.online.mutex);
  return engine.online.pathOwner == sender;
}

int32_t RefuseForeignPath(OnlineEngine& engine, int32_t masterNo) {
  PathOwner owner;
  {
    std::lock_guard lock(engine.online.mutex);
    owner = engine.online.pathOwner;
  }
  std::string text = "the open path (path " + std::to_string(owner.pathId) + ") ";
  text += owner.masterNo == masterNo ? "was opened for an earlier record of master system " + std::to_string(masterNo)
                                     : "leads to the master module of master system " + std::to_string(owner.masterNo);
  text += "; PBCORE_GetPathSelection(" + std::to_string(masterNo) + ") opens master system " +
          std::to_string(masterNo) + "'s";
  engine.error.SetText(text);
  engine.error.SetExtErrorCode(1);
  engine.error.SetCommLogWritten(0);
  return PBCORE_ERR_NO_PATH;
}

SendingFor::SendingFor() : for_(For::Current), masterNo_(0), startedFor_{}, outer_(innermost) {
  innermost = this;
}

SendingFor::SendingFor(int32_t masterNo) : for_(For::Named), masterNo_(masterNo), startedFor_{}, outer_(innermost) {
  innermost = this;
}

SendingFor::SendingFor(const PathOwner& startedFor)
    : for_(For::Started), masterNo_(startedFor.masterNo), startedFor_(startedFor), outer_(innermost) {
  innermost = this;
}

SendingFor::~SendingFor() {
  innermost = outer_;
}

PathOwner SendingFor::Sender(const OnlineEngine& engine) {
  if (innermost == nullptr || innermost->for_ == For::Current)
    return OwnerFor(engine, engine.project.CurrentMaster + 1);
  if (innermost->for_ == For::Started) return innermost->startedFor_;
  return OwnerFor(engine, innermost->masterNo_);
}

void PassMailGate(OnlineEngine& engine) {
  if (engine.online.openPath.load() == nullptr) return;
  const PathOwner sender = SendingFor::Sender(engine);
  if (PathServes(engine, sender)) return;
  RefuseForeignPath(engine, sender.masterNo);
  throw MailRefused();
}

}  // namespace pb::online
