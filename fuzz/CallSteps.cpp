// One call of a sequence made through the C interface, and its description.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "CallSequences.h"
#include "CallSteps.h"
#include "pbcore.h"

namespace calls {

namespace {

// A caller's buffer with room for the text and for any answer of the usual size.
class Buffer {
 public:
  // Room is the larger of PBCORE_TEXT_CAPACITY and the input, so a long argument, such as a list
  // of file paths, goes in whole. One byte more is allocated than the capacity told to the engine,
  // so the byte after a full text is still inside the vector. bytes_ must stay declared before
  // text_: members are initialized in declaration order, and text_ takes bytes_.data() and
  // bytes_.size().
  explicit Buffer(const std::string& in = {})
      : bytes_(std::max<size_t>(PBCORE_TEXT_CAPACITY, in.size()) + 1, '\0'),
        text_{bytes_.data(), static_cast<int32_t>(in.size()), static_cast<int32_t>(bytes_.size() - 1)} {
    // No terminator is copied; the vector was filled with zeros, so one already follows the text.
    std::copy(in.begin(), in.end(), bytes_.begin());
  }
  // Overloaded so that a call reads like the C interface, with &text giving the PbcoreText* it
  // takes. The address of a Buffer itself therefore needs std::addressof. The pointer is good only
  // while the Buffer lives.
  PbcoreText* operator&() { return &text_; }
  // Reads as many bytes as the length field says, so zero bytes inside an answer are kept. If a
  // call leaves the length and bytes alone, this gives back the input text.
  std::string Str() const { return std::string(bytes_.data(), static_cast<size_t>(text_.length)); }

 private:
  // text_ holds a pointer into this vector, so the vector must not be resized after construction,
  // and a copied Buffer would still point at the bytes of its source.
  std::vector<char> bytes_;
  PbcoreText text_;
};

// The call also hands out two numbers, which are taken only because it needs somewhere to write
// them. Its own result is not looked at: if it writes nothing, the buffer is still empty and so is
// the reason.
std::string LastError() {
  Buffer b;
  int32_t written = 0;
  int32_t ext = 0;
  PBCORE_GetExtErrorInfo(&written, &ext, &b);
  return b.Str();
}

// The position in the table is the property's id (0 PBMASTER_NAME to 17
// PBMASTER_HSBY_SWITCHOVERTIME), so an entry put in the middle renames all those after it. The
// names serve descriptions alone; Execute passes the number itself to the engine.
const char* const kMasterIds[] = {"PBMASTER_NAME",
                                  "PBMASTER_BAUD",
                                  "PBMASTER_COMMENT",
                                  "PBMASTER_GROUP_SYNC",
                                  "PBMASTER_GROUP_FREEZE",
                                  "PBMASTER_PROFILE",
                                  "PBMASTER_RESERVED",
                                  "PBMASTER_BUSPAR",
                                  "REPEATER",
                                  "PBTITEL",
                                  "PBMASTER_DPR_ADDRESSING_MODE",
                                  "PBMASTER_DPR_STORAGE_FORMAT",
                                  "PBMASTER_DPR_OFFSET_INPUT",
                                  "PBMASTER_DPR_OFFSET_OUTPUT",
                                  "PBMASTER_DPR_LENGTH_INPUT",
                                  "PBMASTER_DPR_LENGTH_OUTPUT",
                                  "PBMASTER_HOT_STANDBY",
                                  "PBMASTER_HSBY_SWITCHOVERTIME"};
// Indexed by id in the same way, 0 to 7: id 2 prints as SLAVE_GSDFILENAME.
const char* const kSlaveIds[] = {"SLAVE_NAME",    "SLAVE_COMMENT",   "SLAVE_GSDFILENAME",   "SLAVE_GROUP_IDENT",
                                 "SLAVE_WDOGBIT", "SLAVE_DPV1_DATA", "SLAVE_DPV1_ACTIVATE", "SLAVE_ACTIVATE"};

// N is deduced from the table passed in, so the bound follows when a table grows.
template <size_t N>
std::string IdName(const char* const (&names)[N], int32_t id) {
  // An id outside the table prints as its number: with the 18 master names, 17 gives a name, while
  // 18 and -1 give "18" and "-1". Sequences may use such ids on purpose, and the description must
  // still show them.
  return id >= 0 && static_cast<size_t>(id) < N ? names[id] : std::to_string(id);
}

// A value that is none of the four operations prints as its number, so a call made with a bad
// operation can still be repeated from its description.
std::string DprOperation(int32_t op) {
  switch (op) {
    case INPUT_DPR_SET:
      return "INPUT_DPR_SET";
    case INPUT_DPR_GET:
      return "INPUT_DPR_GET";
    case OUTPUT_DPR_SET:
      return "OUTPUT_DPR_SET";
    case OUTPUT_DPR_GET:
      return "OUTPUT_DPR_GET";
    default:
      return std::to_string(op);
  }
}

// As with the operations, a direction that is neither input nor output is shown as its number.
std::string Direction(int32_t direction) {
  return direction == INPUT_TAG ? "INPUT_TAG" : direction == OUTPUT_TAG ? "OUTPUT_TAG" : std::to_string(direction);
}

// 17 significant digits are enough to read any finite double back exactly, so a call repeated by
// hand gets the same value: 0.1 prints as 0.10000000000000001.
std::string Number(double value) {
  // C libraries differ in how they print a NaN (a sign or a payload may appear), so one fixed word
  // is used.
  if (std::isnan(value)) return "NAN";
  // The longest finite result is 24 characters, as in -1.7976931348623157e+308, so 64 bytes leave
  // ample room.
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

}  // namespace

// The name tables are local to this file; this and SlaveIdName give other code the same names that
// the descriptions use.
std::string MasterIdName(int32_t id) {
  return IdName(kMasterIds, id);
}

std::string SlaveIdName(int32_t id) {
  return IdName(kSlaveIds, id);
}

// Makes any text printable on one line: quotes and backslashes get a backslash, and control bytes
// and those from 0x7F up become \xNN, so a line break shows as \x0A.
std::string Quoted(const std::string& text) {
  // Counts bytes of the input, not of the output: 40 bytes that all need \xNN print as 160
  // characters.
  constexpr size_t kShown = 40;
  std::string shown;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    // Where plain char is signed, a byte such as 0xE4 would be negative and be widened to FFFFFFE4
    // when formatted; as unsigned it prints as \xE4.
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '"' || c == '\\') {
      shown += '\\';
      shown += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  std::string quoted = "\"" + shown + "\"";
  // Shows that the text was cut and how long it really is: a text of 45 bytes prints its first 40,
  // then " (45 characters)". A text of exactly 40 gets no note.
  if (text.size() > kShown) quoted += " (" + std::to_string(text.size()) + " characters)";
  return quoted;
}

// Each function takes its arguments from the fields of the call, and the engine's result goes
// straight into the step through a reference. Some steps make several engine calls (a load with
// its notes, an install after a removal, the checksum after the address is looked up), yet yield
// one result. Rules are not checked here: a refusal is recorded like any other outcome.
Step Execute(const Call& call) {
  Step step;
  step.call = call;
  // One buffer carries the input and receives the answer. It is a copy, so whatever the engine
  // writes, step.call keeps the original argument and can be made again.
  Buffer text(call.text);
  int32_t& result = step.result;
  const int32_t a = call.a;
  const int32_t b = call.b;
  bool answers = false;  // the buffer holds an answer worth showing
  // There is no default case, which lets a compiler with switch warnings point out a new Fn that
  // has no case here. Such a call would otherwise do nothing and report 0.
  switch (call.fn) {
    case Fn::SelectGsd:
      result = PBCORE_SetCurrentGSD_GetTreeViewPath(&text);
      break;
    case Fn::AddMaster:
      result = PBCORE_AddMaster(a, b, &text);
      break;
    case Fn::RemMaster:
      result = PBCORE_RemMaster(a);
      break;
    case Fn::MoveMaster:
      result = PBCORE_MoveMaster(a, b);
      break;
    case Fn::GetMaster: {
      // Preset to -1, so an answer of "station -1" means that the call succeeded without writing
      // an address.
      int32_t station = -1;
      result = PBCORE_GetMaster(a, &station, &text);
      if (result >= 0) step.answer = "station " + std::to_string(station);
      break;
    }
    case Fn::MasterGet:
      result = PBCORE_GetSetMasterProperty(a, b, PBCORE_PROPERTY_GET, &text);
      answers = true;
      break;
    case Fn::MasterSet:
      result = PBCORE_GetSetMasterProperty(a, b, PBCORE_PROPERTY_SET, &text);
      break;
    case Fn::SaveMasterProp:
      result = PBCORE_SaveMasterProp(a);
      break;
    case Fn::UndoMasterProp:
      result = PBCORE_UndoMaPropModifications();
      break;
    case Fn::OpenGroupOverview:
      result = PBCORE_OpenGroupOverview();
      break;
    case Fn::CancelGroupOverview:
      result = PBCORE_CancelGroupOverview();
      break;
    case Fn::SetMasterHsa:
      result = PBCORE_SetMasterHSA(a);
      break;
    case Fn::ReCalculateTtr: {
      // The interface needs somewhere to put the five times; they are dropped, and only the result
      // is recorded.
      uint32_t ttr = 0, total = 0, watchdog = 0, tid1 = 0, tid2 = 0;
      result = PBCORE_ReCalculateTTr(&ttr, &total, &watchdog, &tid1, &tid2, a);
      break;
    }
    case Fn::AddSlave:
      result = PBCORE_AddSlave(a, b, &text);
      break;
    case Fn::SetActiveSlave:
      result = PBCORE_SetActiveSlave(a, b);
      break;
    case Fn::SlaveSet:
      // No station is passed here, nor to CutSlave, CopySlave and RemSlave: what they act on is
      // state inside the engine, left by earlier calls. Leaving out or reordering a step can
      // therefore change what a later one touches.
      result = PBCORE_GetSetSlaveProperty(a, PBCORE_PROPERTY_SET, &text);
      break;
    case Fn::CutSlave:
      result = PBCORE_CutSlave();
      break;
    case Fn::CopySlave:
      result = PBCORE_CopySlave();
      break;
    case Fn::TestPasteSlave:
      result = PBCORE_TestPasteSlave(a, b, &text);
      break;
    case Fn::PasteSlave:
      result = PBCORE_PasteSlave(a, b, &text);
      break;
    case Fn::RemSlave:
      result = PBCORE_RemSlave();
      break;
    case Fn::MoveSlave:
      result = PBCORE_MoveSlave(a, b);
      break;
    case Fn::AddModule:
      result = PBCORE_AddSlaveModule(a, b);
      break;
    case Fn::RemModule:
      result = PBCORE_RemSlaveModule(a);
      break;
    case Fn::MoveModule:
      result = PBCORE_MoveSlaveModule(a, b);
      break;
    case Fn::CopyModule:
      result = PBCORE_CopySlaveModule(a, b);
      break;
    case Fn::ReplaceModule:
      // The answer is kept for the trial and for the real replacement alike, so the two can be
      // compared.
      result = PBCORE_ReplaceSlaveModule(a, b, call.c, &text);
      answers = true;
      break;
    case Fn::ModuleCount:
      result = PBCORE_GetSlaveModuleCnt();
      break;
    case Fn::DprBase: {
      // The engine may read and write the address through the pointer, so it gets a copy and the
      // call keeps the value it was made with.
      int32_t address = call.c;
      result = PBCORE_GetSetModuleDPRBase(a, b, &address);
      // Recorded whenever the address came back different, even if the call failed. With c at 0, a
      // read that finds 12 gives "address 12", while one that finds 0 gives no answer.
      if (address != call.c) step.answer = "address " + std::to_string(address);
      break;
    }
    case Fn::GetUserPrm:
      result = PBCORE_GetModuleUserPrmData(a, &text);
      answers = true;
      break;
    case Fn::SetUserPrm:
      result = PBCORE_SetModuleUserPrmData(a, &text);
      break;
    case Fn::SaveUserPrm:
      result = PBCORE_SaveUserPrmDataProperties(a);
      break;
    case Fn::UndoUserPrm:
      result = PBCORE_UndoUserPrmDataModifications();
      break;
    case Fn::FirstPrm:
      result = PBCORE_GetFirstUserPrmDataRefText(a, &text);
      break;
    case Fn::PrmDef:
      result = PBCORE_GetUserPrmDataStructureDef(a, &text);
      answers = true;
      break;
    case Fn::PrmDefText:
      result = PBCORE_GetUserPrmDataStructureDefText(&text);
      answers = true;
      break;
    case Fn::PrmValue:
      result = PBCORE_SetUserPrmDataStructureValue(call.value);
      break;
    case Fn::SaveTagDef:
      result = PBCORE_SaveTagDef(a);
      break;
    case Fn::UndoTagMod:
      result = PBCORE_UndoTagMod(a);
      break;
    case Fn::AddTag:
      result = PBCORE_AddModuleTag(a, b, &text);
      break;
    case Fn::FirstTag:
      result = PBCORE_GetFirstTag(a, b, &text);
      break;
    case Fn::TagSet:
      result = PBCORE_GetSetTagProperty(a, b, PBCORE_PROPERTY_SET, &text);
      break;
    case Fn::RemTag:
      result = PBCORE_RemTag(a, b);
      break;
    case Fn::SlaveGet:
      result = PBCORE_GetSetSlaveProperty(a, PBCORE_PROPERTY_GET, &text);
      answers = true;
      break;
    case Fn::TagGet:
      result = PBCORE_GetSetTagProperty(a, b, PBCORE_PROPERTY_GET, &text);
      answers = true;
      break;
    case Fn::FirstSlave: {
      int32_t address = -1;
      result = PBCORE_GetFirstSlave(a, &address, &text);
      // Only the address is recorded; the text the engine may return with it is not.
      if (result >= 0) step.answer = "address " + std::to_string(address);
      break;
    }
    case Fn::PbAddresses:
      result = PBCORE_GetPBAddresses(a, &text);
      answers = true;
      break;
    case Fn::FirstMark: {
      // Station and module number are taken to satisfy the interface and then dropped; the answer
      // is the text of the mark.
      int32_t station = 0;
      int32_t moduleNo = 0;
      result = PBCORE_GetFirstMark(a, &station, &moduleNo, &text);
      answers = true;
      break;
    }
    case Fn::ModuleName:
      result = PBCORE_GetSlaveModuleName(a, &text);
      answers = true;
      break;
    case Fn::ModuleCfg:
      result = PBCORE_GetModuleCfgData(a, &text);
      answers = true;
      break;
    case Fn::ProjectChanged:
      result = PBCORE_Project_Changed();
      break;
    case Fn::SaveXml:
      result = PBCORE_SaveXML(&text);
      answers = true;
      break;
    case Fn::LoadXml:
      result = PBCORE_LoadXML(&text);
      // The load's notes are read as a program reads them after it.
      for (int i = 0; i < 100000; ++i) {
        Buffer line;
        // Any result but 0 ends the reading, and the bound on the loop stops it if the engine
        // never reports an end. The results of these reads are not stored, so the step keeps the
        // result of the load itself.
        if (PBCORE_LoadXML_GetLoadInfo(&line) != 0) break;
      }
      break;
    case Fn::InstallRevision: {
      // The removal is given the bare file name and the install the full path: "work/A.GSD" is
      // removed as "A.GSD". A text without a slash is used whole.
      const size_t slash = call.text.rfind('/');
      Buffer name(slash == std::string::npos ? call.text : call.text.substr(slash + 1));
      // PBCORE_ERR_GENERAL is taken to mean that there was nothing to remove, and the install goes
      // ahead. Any other failure skips the install and becomes the result of the step.
      result = PBCORE_DeInstall(&name);
      // A file taken out before is installed all the same; one the project
      // uses stays.
      if (result >= 0 || result == PBCORE_ERR_GENERAL) result = PBCORE_Install(&text);
      break;
    }
    case Fn::DeInstall:
      result = PBCORE_DeInstall(&text);
      break;
    case Fn::ReinstallCatalog: {
      // If the catalog cannot be emptied, the loop below does not start and that refusal is the
      // result.
      result = PBCORE_DeInstallAll();
      for (size_t start = 0; result >= 0 && start < call.text.size();) {
        // The last line needs no line break: find() then returns npos, which is cut to the size of
        // the text. For "a\nb" the first round takes 0 to 1 and the second 2 to 3; start is then 4
        // and the loop ends. A line break at the very end adds no empty path.
        const size_t end = std::min(call.text.find('\n', start), call.text.size());
        Buffer path(call.text.substr(start, end - start));
        // A failed install makes the result negative, which ends the loop, so the files listed
        // after it are not installed.
        if (const int32_t installed = PBCORE_Install(&path); installed < 0) result = installed;
        start = end + 1;
      }
      break;
    }
    case Fn::EmptyCatalog:
      result = PBCORE_DeInstallAll();
      break;
    case Fn::InstallCatalog:
      // Reported when every install succeeds, and also for an empty list.
      result = 1;
      for (size_t start = 0; start < call.text.size();) {
        const size_t end = std::min(call.text.find('\n', start), call.text.size());
        Buffer path(call.text.substr(start, end - start));
        // Unlike in ReinstallCatalog, a failure does not stop the loop: the remaining files are
        // still tried, and the result is that of the last one that failed.
        if (const int32_t installed = PBCORE_Install(&path); installed < 0) result = installed;
        start = end + 1;
      }
      break;
    case Fn::SetMasterGsd:
      result = PBCORE_SetMasterGSDFile(a, call.c, &text);
      answers = true;
      break;
    case Fn::InitMaster: {
      // At the master's own address, as a program asks for the checksum.
      int32_t station = 1;
      Buffer master;
      // Set back to 1 because a call that did not find the master may still have written to
      // station. The checksum is thus also asked for when master system a is not in use.
      if (PBCORE_GetMaster(a, &station, &master) != 1) station = 1;
      result = PBCORE_InitMaster(0, station, -1);
      break;
    }
    case Fn::InstallOver:
      result = PBCORE_Install(&text);
      break;
  }
  // After a failure the buffer may still hold the input, so it is shown as an answer only when the
  // call succeeded.
  if (answers && result >= 0) step.answer = text.Str();
  // Asked for before the step returns, so that the calls of the next step cannot replace it.
  if (result < 0) step.reason = LastError();
  return step;
}

// Works from the recorded step alone and never calls the engine, so a step can be described at any
// later time. Arguments print in the order of the C interface, with constants by name where they
// have one.
std::string Describe(const Step& step) {
  const Call& c = step.call;
  const std::string a = std::to_string(c.a);
  const std::string b = std::to_string(c.b);
  std::string line;
  // Like the one in Execute, this switch has no default; a function without a case here would
  // print only its result.
  switch (c.fn) {
    case Fn::SelectGsd:
      line = "SetCurrentGSD_GetTreeViewPath(" + Quoted(c.text) + ")";
      break;
    case Fn::AddMaster:
      line = "AddMaster(" + a + ", " + b + ", " + Quoted(c.text) + ")";
      break;
    case Fn::RemMaster:
      line = "RemMaster(" + a + ")";
      break;
    case Fn::MoveMaster:
      line = "MoveMaster(" + a + ", " + b + ")";
      break;
    case Fn::GetMaster:
      line = "GetMaster(" + a + ", &station, text)";
      break;
    case Fn::MasterGet:
      line = "GetSetMasterProperty(" + a + ", " + IdName(kMasterIds, c.b) + ", GET)";
      break;
    case Fn::MasterSet:
      line = "GetSetMasterProperty(" + a + ", " + IdName(kMasterIds, c.b) + ", SET, " + Quoted(c.text) + ")";
      break;
    case Fn::SaveMasterProp:
      line = "SaveMasterProp(" + a + ")";
      break;
    case Fn::UndoMasterProp:
      line = "UndoMaPropModifications()";
      break;
    case Fn::OpenGroupOverview:
      line = "OpenGroupOverview()";
      break;
    case Fn::CancelGroupOverview:
      line = "CancelGroupOverview()";
      break;
    case Fn::SetMasterHsa:
      line = "SetMasterHSA(" + a + ")";
      break;
    case Fn::ReCalculateTtr:
      // The dots stand for the five output pointers, whose values are not recorded.
      line = "ReCalculateTTr(..., " + a + ")";
      break;
    case Fn::AddSlave:
      line = "AddSlave(" + a + ", " + b + ", " + Quoted(c.text) + ")";
      break;
    case Fn::SetActiveSlave:
      line = "SetActiveSlave(" + a + ", " + b + ")";
      break;
    case Fn::SlaveSet:
      line = "GetSetSlaveProperty(" + IdName(kSlaveIds, c.a) + ", SET, " + Quoted(c.text) + ")";
      break;
    case Fn::CutSlave:
      line = "CutSlave()";
      break;
    case Fn::CopySlave:
      line = "CopySlave()";
      break;
    case Fn::TestPasteSlave:
      line = "TestPasteSlave(" + a + ", " + b + ")";
      break;
    case Fn::PasteSlave:
      line = "PasteSlave(" + a + ", " + b + ")";
      break;
    case Fn::RemSlave:
      line = "RemSlave()";
      break;
    case Fn::MoveSlave:
      line = "MoveSlave(" + a + ", " + b + ")";
      break;
    case Fn::AddModule:
      line = "AddSlaveModule(" + a + ", " + b + ")";
      break;
    case Fn::RemModule:
      line = "RemSlaveModule(" + a + ")";
      break;
    case Fn::MoveModule:
      line = "MoveSlaveModule(" + a + ", " + b + ")";
      break;
    case Fn::CopyModule:
      line = "CopySlaveModule(" + a + ", " + b + ")";
      break;
    case Fn::ReplaceModule:
      line = "ReplaceSlaveModule(" + a + ", " + b + ", " + std::to_string(c.c) + ")";
      break;
    case Fn::ModuleCount:
      line = "GetSlaveModuleCnt()";
      break;
    case Fn::DprBase:
      // The address shown is the one passed in; one that the engine changed follows as the answer
      // after the result.
      line = "GetSetModuleDPRBase(" + a + ", " + DprOperation(c.b) + ", " + std::to_string(c.c) + ")";
      break;
    case Fn::GetUserPrm:
      line = "GetModuleUserPrmData(" + a + ")";
      break;
    case Fn::SetUserPrm:
      line = "SetModuleUserPrmData(" + a + ", " + Quoted(c.text) + ")";
      break;
    case Fn::SaveUserPrm:
      line = "SaveUserPrmDataProperties(" + a + ")";
      break;
    case Fn::UndoUserPrm:
      line = "UndoUserPrmDataModifications()";
      break;
    case Fn::FirstPrm:
      line = "GetFirstUserPrmDataRefText(" + a + ")";
      break;
    case Fn::PrmDef:
      line = "GetUserPrmDataStructureDef(" + a + ")";
      break;
    case Fn::PrmDefText:
      line = "GetUserPrmDataStructureDefText()";
      break;
    case Fn::PrmValue:
      line = "SetUserPrmDataStructureValue(" + Number(c.value) + ")";
      break;
    case Fn::SaveTagDef:
      line = "SaveTagDef(" + a + ")";
      break;
    case Fn::UndoTagMod:
      line = "UndoTagMod(" + a + ")";
      break;
    case Fn::AddTag:
      line = "AddModuleTag(" + a + ", " + Direction(c.b) + ", " + Quoted(c.text) + ")";
      break;
    case Fn::FirstTag:
      line = "GetFirstTag(" + a + ", " + Direction(c.b) + ")";
      break;
    case Fn::TagSet:
      line = "GetSetTagProperty(" + Direction(c.a) + ", " + b + ", SET, " + Quoted(c.text) + ")";
      break;
    case Fn::RemTag:
      line = "RemTag(" + Direction(c.a) + ", " + b + ")";
      break;
    case Fn::SlaveGet:
      line = "GetSetSlaveProperty(" + IdName(kSlaveIds, c.a) + ", GET)";
      break;
    case Fn::TagGet:
      line = "GetSetTagProperty(" + Direction(c.a) + ", " + b + ", GET)";
      break;
    case Fn::FirstSlave:
      line = "GetFirstSlave(" + a + ")";
      break;
    case Fn::PbAddresses:
      line = "GetPBAddresses(" + a + ")";
      break;
    case Fn::FirstMark:
      line = "GetFirstMark(" + a + ")";
      break;
    case Fn::ModuleName:
      line = "GetSlaveModuleName(" + a + ")";
      break;
    case Fn::ModuleCfg:
      line = "GetModuleCfgData(" + a + ")";
      break;
    case Fn::ProjectChanged:
      line = "Project_Changed()";
      break;
    case Fn::SaveXml:
      line = "SaveXML(" + Quoted(c.text) + ")";
      break;
    case Fn::LoadXml:
      line = "LoadXML(" + Quoted(c.text) + ")";
      break;
    case Fn::InstallRevision:
      // The path is printed whole rather than through Quoted, which would cut it after 40 bytes
      // and leave it useless for repeating the step.
      line = "DeInstall and Install(" + c.text + ")";
      break;
    case Fn::DeInstall:
      line = "DeInstall(" + Quoted(c.text) + ")";
      break;
    case Fn::ReinstallCatalog: {
      // A copy, since the step is const; its line breaks become spaces so that the step stays on
      // one line.
      std::string files = c.text;
      std::replace(files.begin(), files.end(), '\n', ' ');
      line = "DeInstallAll and Install(" + files + ")";
      break;
    }
    case Fn::EmptyCatalog:
      line = "DeInstallAll()";
      break;
    case Fn::InstallCatalog: {
      std::string files = c.text;
      std::replace(files.begin(), files.end(), '\n', ' ');
      line = "Install(" + files + ")";
      break;
    }
    case Fn::SetMasterGsd:
      line = "SetMasterGSDFile(" + a + ", " + std::to_string(c.c) + ")";
      break;
    case Fn::InitMaster:
      // Names the master system, not the station address handed to the engine, because Execute
      // looks that address up at the time of the call.
      line = "InitMaster(0) of master system " + a;
      break;
    case Fn::InstallOver:
      line = "Install(" + c.text + ") over the installed file of its name";
      break;
  }
  line += " = " + std::to_string(step.result);
  // Left out when empty, so an empty answer looks the same as none. A GetMaster that succeeds
  // ends, for example, in = 1 "station 2".
  if (!step.answer.empty()) line += " " + Quoted(step.answer);
  // Cut to 160 bytes to bound the line; unlike the answer, the reason is printed without escapes.
  if (!step.reason.empty()) line += "  -- " + step.reason.substr(0, 160);
  return line;
}

}  // namespace calls
