// The master properties dialog's way to the engine: every call the dialog
// makes for its master system goes through here. A dialog for a master that
// may not be changed makes no engine call that changes anything: such calls
// are not made and answer kNotWritten. Tests can watch every call that
// reaches the engine and answer one in its place.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

struct MasterEngineCall {
  QString function;  // the engine function's name
  int32_t id = -1;   // property id of PBCORE_GetSetMasterProperty
  int32_t access = -1;
  QString text;  // the text sent (writes) or the first argument
  int32_t result = 0;
};

class MasterEngine {
 public:
  // The answer of a change that a read-only dialog does not make.
  static constexpr int32_t kNotWritten = 0;

  // How a property read came back.
  enum class Outcome { Reply, Empty, Failure };
  struct Read {
    Outcome outcome = Outcome::Failure;
    QString text;
    int32_t rc = 0;
    bool IsReply() const { return outcome == Outcome::Reply; }
  };

  int32_t PBN = 0;
  bool ReadOnly = true;

  Read Get(int32_t id);
  int32_t Set(int32_t id, const QString& value);
  // The engine's answer text and length of the last call (a refused baud
  // rate names the slave there).
  QString AnswerText() const;
  int32_t AnswerLength() const;

  int32_t SaveMasterProp();
  int32_t UndoMaPropModifications();
  int32_t MoveMaster(int32_t address);
  int32_t ChkNewAddr(int32_t address);
  int32_t ChkMMDPAddr();
  // The engine's address list; rc as the engine answered.
  int32_t GetPBAddresses(QString& list);
  // The highest station address in use for an HSA repair: on the master's
  // own bus, or over every master system under the shared profile. The
  // dialog's master is the engine's current one again afterwards.
  int32_t HighestAddressInUse(bool sharedBus, int32_t& hsa);
  int32_t SetMasterHSA(int32_t hsa);
  struct Times {
    uint32_t ttr = 0, totalTtr = 0, watchdog = 0, tid1 = 0, tid2 = 0;
  };
  int32_t ReCalculateTTr(Times& times, bool useStoredWatchdog);
  int32_t GetWD_Factor(uint32_t& factor);
  int32_t Project_Changed();
  // The engine's reason for the refusal of the last call; empty when it
  // gives none or a test answered the call in the engine's place.
  QString FailureReason() const;

  // Tests: sees every call that reached the engine (or was answered by the
  // injector), and may answer one in place of the engine.
  using Trace = std::function<void(const MasterEngineCall&)>;
  using Injector = std::function<std::optional<int32_t>(const MasterEngineCall&)>;
  static void SetTrace(Trace trace);
  static void SetInjector(Injector injector);

 private:
  template <class Call>
  int32_t Run(MasterEngineCall call, Call&& engine);
  bool lastInjected_ = false;
};
