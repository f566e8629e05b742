/*
 * Wraps the engine calls of the master dialog so that each passes through Run, which lets an
 * injector answer first, calls the engine otherwise, and reports the result to the trace. Methods
 * that change the master test ReadOnly before that and return kNotWritten without reaching Run.
 * Answer texts and failure reasons are not kept here but read from the shared PbCore instance, so
 * a caller must fetch them before making the next call.
 */
#include "dialogs/master/MasterEngine.h"

#include <utility>

#include "pbcore.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"

namespace {

// The hooks are static and so shared by all MasterEngine objects; one stays in force until it is
// replaced, and an empty function switches it off.
MasterEngine::Trace& TraceHook() {
  static MasterEngine::Trace hook;
  return hook;
}
MasterEngine::Injector& InjectorHook() {
  static MasterEngine::Injector hook;
  return hook;
}

MasterEngineCall Call(const char* function, int32_t id = -1, int32_t access = -1, const QString& text = {}) {
  MasterEngineCall call;
  call.function = QString::fromLatin1(function);
  call.id = id;
  call.access = access;
  call.text = text;
  return call;
}

// Reading calls pass this text of kCapacity blanks where Set passes its value; the answer is then
// taken from the transfer text.
QString Blanks() {
  return QString(PbCore::kCapacity, QLatin1Char(' '));
}

}  // namespace

void MasterEngine::SetTrace(Trace trace) {
  TraceHook() = std::move(trace);
}
void MasterEngine::SetInjector(Injector injector) {
  InjectorHook() = std::move(injector);
}

template <class Call>
int32_t MasterEngine::Run(MasterEngineCall call, Call&& engine) {
  std::optional<int32_t> injected;
  if (InjectorHook()) injected = InjectorHook()(call);
  // FailureReason needs this: after an injected answer the engine was not called, so any reason it
  // holds would belong to an earlier call.
  lastInjected_ = injected.has_value();
  // The engine callable runs only without an injected answer, so output arguments it would fill
  // keep their values otherwise.
  call.result = injected ? *injected : engine();
  if (TraceHook()) TraceHook()(call);
  return call.result;
}

MasterEngine::Read MasterEngine::Get(int32_t id) {
  PbCore& core = PbCore::Instance();
  Read read;
  // An injected result replaces only rc; length and text still come from PbCore.
  read.rc = Run(Call("PBCORE_GetSetMasterProperty", id, PBCORE_PROPERTY_GET),
                [&] { return core.PBCORE_GetSetMasterProperty(PBN, id, PBCORE_PROPERTY_GET, Blanks()); });
  // Tested before the length, so a failed read never passes off text in the transfer buffer as a
  // reply.
  if (read.rc < 0) {
    read.outcome = Outcome::Failure;
  } else if (core.TransferLength() > 0) {
    read.outcome = Outcome::Reply;
    read.text = core.TransferText();
  } else {
    read.outcome = Outcome::Empty;
  }
  return read;
}

int32_t MasterEngine::Set(int32_t id, const QString& value) {
  // kNotWritten is 0, so callers that test for a negative result do not take a skipped write for a
  // refusal. Neither hook sees it, and FailureReason still speaks of the call before.
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_GetSetMasterProperty", id, PBCORE_PROPERTY_SET, value),
             [&] { return PbCore::Instance().PBCORE_GetSetMasterProperty(PBN, id, PBCORE_PROPERTY_SET, value); });
}

QString MasterEngine::FailureReason() const {
  return lastInjected_ ? QString() : EngineFailureReason(PbCore::Instance());
}

QString MasterEngine::AnswerText() const {
  return PbCore::Instance().TransferText();
}

int32_t MasterEngine::AnswerLength() const {
  return PbCore::Instance().TransferLength();
}

int32_t MasterEngine::SaveMasterProp() {
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_SaveMasterProp"), [&] { return PbCore::Instance().PBCORE_SaveMasterProp(PBN); });
}

int32_t MasterEngine::UndoMaPropModifications() {
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_UndoMaPropModifications"),
             [] { return PbCore::Instance().PBCORE_UndoMaPropModifications(); });
}

int32_t MasterEngine::MoveMaster(int32_t address) {
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_MoveMaster", -1, -1, QString::number(address)),
             [&] { return PbCore::Instance().PBCORE_MoveMaster(PBN, address); });
}

// Only checks an address, so unlike MoveMaster it also runs for a read-only dialog.
int32_t MasterEngine::ChkNewAddr(int32_t address) {
  return Run(Call("PBCORE_ChkNewAddr", -1, -1, QString::number(address)),
             [&] { return PbCore::Instance().PBCORE_ChkNewAddr(PBN, address); });
}

int32_t MasterEngine::ChkMMDPAddr() {
  return Run(Call("PBCORE_ChkMMDPAddr"), [] { return PbCore::Instance().PBCORE_ChkMMDPAddr(); });
}

int32_t MasterEngine::GetPBAddresses(QString& list) {
  PbCore& core = PbCore::Instance();
  const int32_t rc = Run(Call("PBCORE_GetPBAddresses"), [&] { return core.PBCORE_GetPBAddresses(PBN, Blanks()); });
  // The list is emptied on failure or an empty answer, so the caller never works with addresses
  // from an earlier call.
  list = rc >= 0 && core.TransferLength() > 0 ? core.TransferText() : QString();
  return rc;
}

// sharedBus is not passed on; it only selects where the answer is read. On the master's own bus
// the result is the address itself, so a negative error code also lands in hsa.
int32_t MasterEngine::HighestAddressInUse(bool sharedBus, int32_t& hsa) {
  uint32_t out = 0;
  const int32_t rc = Run(Call("PBCORE_CalcMasterHSA"), [&] { return PbCore::Instance().PBCORE_CalcMasterHSA(&out); });
  // Over all master systems the engine answers through the argument and
  // leaves the last one it visited current: make ours current again.
  hsa = sharedBus ? static_cast<int32_t>(out) : rc;
  // Made only for its effect on the engine: its result is dropped and rc stays that of the
  // calculation. FailureReason and AnswerText refer to this read afterwards.
  if (sharedBus) Get(PBMASTER_PROFILE);
  return rc;
}

int32_t MasterEngine::SetMasterHSA(int32_t hsa) {
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_SetMasterHSA", -1, -1, QString::number(hsa)),
             [&] { return PbCore::Instance().PBCORE_SetMasterHSA(hsa); });
}

// Fills the caller's times only when the engine really runs. CheckHostDelay copies them only for a
// result above 0, so the 0 of a read-only dialog leaves its earlier times standing.
int32_t MasterEngine::ReCalculateTTr(Times& times, bool useStoredWatchdog) {
  // The recalculation stores the times in the master's record.
  if (ReadOnly) return kNotWritten;
  return Run(Call("PBCORE_ReCalculateTTr", -1, -1, useStoredWatchdog ? QStringLiteral("1") : QStringLiteral("0")), [&] {
    return PbCore::Instance().PBCORE_ReCalculateTTr(&times.ttr, &times.totalTtr, &times.watchdog, &times.tid1,
                                                    &times.tid2, useStoredWatchdog ? 1 : 0);
  });
}

int32_t MasterEngine::GetWD_Factor(uint32_t& factor) {
  return Run(Call("PBCORE_GetWD_Factor"), [&] { return PbCore::Instance().PBCORE_GetWD_Factor(&factor); });
}

int32_t MasterEngine::Project_Changed() {
  return Run(Call("PBCORE_Project_Changed"), [] { return PbCore::Instance().PBCORE_Project_Changed(); });
}
