/*
 * Does the bookkeeping around an engine call. Guarded, the template in the header, reads the error
 * text serial, has the call sorted by its export name into reading or editing, runs the body and
 * passes a negative result on to be given a reason. Those steps share the one Engine that
 * GetEngine returns: its last error, its kept answer and its project. The serial has to be read
 * before the body runs, because comparing it afterwards is how a refusal that explained itself is
 * told from one that did not.
 */
#include "abi/Barrier.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include "model/TagNameIndex.h"
#include "model/projectfile/ChangeReference.h"
#include "state/Engine.h"

namespace pb {

// The mutex is a local static, so it is built on first use, and the language makes that happen
// once even if several threads arrive together. Every caller gets the same object.
std::recursive_mutex& EngineCallLock() noexcept {
  static std::recursive_mutex lock;
  return lock;
}

KeptAnswer& EngineKeptAnswer() noexcept {
  return GetEngine().answer;
}

// Building the message allocates and can itself throw. That second exception is swallowed, since
// letting it out of a noexcept function would end the host process; the error text then simply
// stays as it was.
void NoteCaughtException(const char* where, const char* what) noexcept {
  try {
    GetEngine().error.SetText(std::string(where) + " : exception : " + what);
  } catch (...) {
  }
}

namespace {

// The calls that only read the project: its values, marks, files and
// answers (the cursors, walks and last answers they move are not the
// project's document).
const std::unordered_set<std::string_view>& ReadingCalls() {
  // Entries are compared with the name the export macros make from the function's own identifier,
  // so spelling and case must match exactly. The views point at string literals, which live as
  // long as the program.
  static const std::unordered_set<std::string_view> calls = {
      "PBCORE_LoadXML_GSDPath",       "PBCORE_LoadXML_GetLoadInfo",
      "PBCORE_Project_Changed",       "PBCORE_ProjectFileChanged",
      "PBCORE_SetLoadProgress",       "PBCORE_GetExtErrorInfo",
      "PBCORE_GetVersionInfoForDLL",  "PBCORE_GetFirstProjectGSDName",
      "PBCORE_GetNextProjectGSDName", "PBCORE_SetCurrentGSD_GetTreeViewPath",
      "PBCORE_GetGSDProperty",        "PBCORE_GetGSDFirstModuleName",
      "PBCORE_GetGSDNextModuleName",  "PBCORE_SearchGSDIdx",
      "PBCORE_GetGSDCutNames",        "PBCORE_GetMaster",
      "PBCORE_GetFirstSlave",         "PBCORE_GetNextSlave",
      "PBCORE_SetActiveSlave",        "PBCORE_GetPBAddresses",
      "PBCORE_GetFirstMark",          "PBCORE_GetNextMark",
      "PBCORE_GetSlaveModuleCnt",     "PBCORE_GetSlaveModuleName",
      "PBCORE_GetModuleCfgData",      "PBCORE_GetModuleConsistency",
      "PBCORE_GetSlaveDPRInAddrStr",  "PBCORE_GetSlaveDPROutAddrStr",
      "PBCORE_NumToHexStr",           "PBCORE_GetModuleUserPrmData",
      "PBCORE_GetFirstTag",           "PBCORE_GetNextTag",
      "PBCORE_GetDownloadProgress",   "PBCORE_IsMasterInitialized",
      "PBCORE_GetMonitorCycle",
  };
  return calls;
}

// The calls that say themselves whether they change the project: the GETs
// and SETs by their argument; a catalog change and a load, which keep the
// change test's references themselves.
const std::unordered_set<std::string_view>& DecidingCalls() {
  static const std::unordered_set<std::string_view> calls = {
      "PBCORE_GetSetMasterProperty",
      "PBCORE_GetSetSlaveProperty",
      "PBCORE_GetSetTagProperty",
      "PBCORE_GetSetModuleDPRBase",
      "PBCORE_Install",
      "PBCORE_DeInstall",
      "PBCORE_DeInstallAll",
      "PBCORE_LoadXML",
  };
  return calls;
}

}  // namespace

// Runs before the body, so the project is already marked when the body starts to change it. A name
// found in neither set counts as an edit: PBCORE_InitMaster, for example, takes the else branch. A
// new export that only reads therefore has to be added to ReadingCalls, or each call of it counts
// as a change.
void BeginEngineCall(const char* where) {
  const std::string_view name(where);
  if (ReadingCalls().contains(name) || DecidingCalls().contains(name))
    ProjectReadBegins(GetEngine());
  else
    ProjectEditBegins(GetEngine());
}

// Called from the destructor of EngineCallEnd, which Guarded declares after its lock guard. It
// therefore runs while the lock is still held, also when the body threw and for an answer fetch.
void EndEngineCall() noexcept {
  CheckTagNames(GetEngine());
}

uint64_t ErrorTextSerial() noexcept {
  return GetEngine().error.TextSerial();
}

namespace {

// What a code says when the call that failed with it said nothing of its own.
const char* CodeMeaning(int32_t code) {
  switch (code) {
    case PBCORE_ERR_GENERAL:
      return "refused";
    case PBCORE_ERR_DPR_ADDRESS_TAKEN:
      return "the memory address is taken";
    case PBCORE_ERR_DPR_NO_SPACE:
      return "no free place in the dual-port memory";
    case PBCORE_ERR_ADDRESS_USED:
      return "the station address is used";
    case PBCORE_ERR_NO_ELEMENT:
      return "no such master, slave, module, tag or parameter, or the end of the list";
    case PBCORE_ERR_COMMUNICATION:
      return "a mail to the master module failed";
    case PBCORE_ERR_GSD_IN_USE:
      return "the GSD file is used by the project";
    case PBCORE_ERR_NO_PATH:
      return "no open path to the master module";
    case PBCORE_ERR_TAG_EXISTS:
      return "the tag name is used in the project";
    case PBCORE_ERR_CHECKSUM:
      return "the configurations of the project and the master module differ";
    case PBCORE_ERR_MODULE_TIMEOUT:
      return "the master module is not ready, or the master system holds no master";
    case PBCORE_ERR_GROUP_NOT_SUPPORTED:
      return "a member's GSD file does not support the group's mode";
    case PBCORE_ERR_GSD_NOT_INSTALLED:
      return "a GSD file is not installed";
    case PBCORE_ERR_MODULE_LIMITS:
      return "the slave's module or data limits would be exceeded";
    case PBCORE_ERR_OUTSIDE_IO_DATA:
      return "the range lies outside the module's data";
    case PBCORE_ERR_MASTER_BAUDRATE:
      return "the master's GSD file does not support the baud rate";
    case PBCORE_ERR_SLAVE_BAUDRATE:
      return "a slave's GSD file does not support the baud rate";
    case PBCORE_ERR_MASTER_NUMBER:
      return "master system number outside 1..16";
    case PBCORE_ERR_TITLE_USED:
      return "the bus title is used by another master system";
    case PBCORE_ERR_XML_WRITE:
      return "the project file could not be written";
    case PBCORE_ERR_USER_PRM_TOO_LONG:
      return "the user parameter data would exceed the GSD file's limit";
    case PBCORE_ERR_HSA_TOO_LOW:
      return "the highest station address is below a station address in use";
    case PBCORE_ERR_PROFILE_HOT_STANDBY:
      return "the bus profile Multi-master DP is refused while a hot-standby master exists";
    case PBCORE_ERR_MARKED:
      return "the master system breaks a rule of its GSD files or of the bus";
    // Codes without a case share the wording of the general error; NoteRefusal appends the number,
    // which keeps them distinguishable.
    default:
      return "refused";
  }
}

// Calls whose negative answer is no refusal of their own: a checksum, the
// result of the download thread (which left its reason), the error state itself.
bool AnswersOtherThanRefusals(std::string_view where) {
  // For PBCORE_GetExtErrorInfo a new text would overwrite the very error the caller is asking
  // about.
  return where == "PBCORE_InitMaster" || where == "PBCORE_GetDownloadProgress" || where == "PBCORE_GetExtErrorInfo";
}

}  // namespace

void NoteRefusal(const char* where, int32_t result, uint64_t serialBefore) noexcept {
  try {
    if (result == PBCORE_ERR_ENGINE_EXCEPTION || AnswersOtherThanRefusals(where)) return;
    Engine& engine = GetEngine();
    // A moved serial means the call set its own, more exact text, which must stay.
    if (engine.error.TextSerial() != serialBefore) return;
    // If PBCORE_GetMaster returns -1 without a text, this leaves "PBCORE_GetMaster: refused (-1)".
    engine.error.SetText(std::string(where) + ": " + CodeMeaning(result) + " (" + std::to_string(result) + ")");
  } catch (...) {
  }
}

// Setting the text here moves the serial, so NoteRefusal, which sees the same -1 afterwards, keeps
// this reason instead of the general "refused".
int32_t RefuseUnusableText(const char* where) noexcept {
  try {
    GetEngine().error.SetText(std::string(where) + ": a text argument is missing or its length lies outside 0.." +
                              "its capacity");
  } catch (...) {
  }
  // Stands outside the try block so that the call is refused even if its reason could not be
  // stored.
  return PBCORE_ERR_GENERAL;
}

}  // namespace pb
