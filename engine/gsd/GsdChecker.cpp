// The check a GSD file passes before it becomes a library entry: one walk over
// the parsed file that fills the entry's basic keyword values (a handler per
// keyword), then a fixed list of rules for completeness (-22), consistency
// (-23) and modules (-27). The first rule that fails ends the check with its
// message.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdParse.h"
#include "pbcore.h"

namespace pb {

namespace {

std::string Kw(int32_t index) {
  return std::string(GsdKeywordTable[static_cast<size_t>(index)]);
}

// Reads the number after the line's first "=" into `field`; an unreadable value
// leaves the field as it was.
template <class T>
void StoreNumber(std::string_view line, T& field) {
  std::string_view value = TextAfter(line, '=');
  int32_t v = static_cast<int32_t>(field);
  ParseGsdNumber(value, v);
  field = static_cast<T>(v);
}

int32_t Signed(uint32_t v) {
  return static_cast<int32_t>(v);
}

struct CheckState {
  bool vendorSeen = false, modelSeen = false, stationTypeSeen = false, identSeen = false, minPollSeen = false;
  bool slaveFamilySeen = false, maxDiagSeen = false, minSlaveIntervallSeen = false, maxUserPrmSeen = false;
  bool userPrmLenFlag = false;
  bool constDataFlag = false;
  int32_t revision = 0;
  uint32_t moduleCount = 0;
  uint32_t c1ReadWriteSupp = 0, c1ReadWriteRequired = 0, c2ReadWriteSupp = 0, c2MaxDataLen = 0;
  uint32_t c2ResponseTimeout = 0, c2ReadWriteRequired = 0, c2MaxCountChannels = 0, maxInitiatePduLength = 0;
  int32_t userPrmDataLen = 0;

  bool UserPrmKnown() const { return userPrmLenFlag || maxUserPrmSeen; }
};

struct CheckContext {
  GsdLibraryEntry& entry;
  GsdLineCursor& cursor;
  std::string& message;
  CheckState s;
  int32_t refusal = 0;  // a handler's refusal ends the walk
};

using CheckHandler = void (*)(CheckContext&, std::string_view line);

// The handlers of the keywords whose values the check stores.
template <auto Field>
void Entry(CheckContext& c, std::string_view line) {
  StoreNumber(line, c.entry.*Field);
}
template <auto Field>
void State(CheckContext& c, std::string_view line) {
  StoreNumber(line, c.s.*Field);
}
template <auto Seen, auto Field>
void SeenEntry(CheckContext& c, std::string_view line) {
  c.s.*Seen = true;
  StoreNumber(line, c.entry.*Field);
}
// Values that mean something from revision 3 on only.
template <auto Field>
void EntryFromRevision3(CheckContext& c, std::string_view line) {
  if (c.s.revision >= 3) StoreNumber(line, c.entry.*Field);
}

void VendorName(CheckContext& c, std::string_view line) {
  c.s.vendorSeen = true;
  c.entry.VENDOR_NAME.assign(QuotedText(line));
}

void ModelName(CheckContext& c, std::string_view line) {
  c.s.modelSeen = true;
  c.entry.MODEL_NAME.assign(Trim(QuotedText(line)));
}

void SlaveFamily(CheckContext& c, std::string_view line) {
  c.s.slaveFamilySeen = true;
  c.entry.SLAVE_FAMILY.assign(TextAfter(line, '='));
}

void C1ReadWriteSupp(CheckContext& c, std::string_view line) {
  if (c.s.revision >= 3) StoreNumber(line, c.s.c1ReadWriteSupp);
}

void UserPrmDataLen(CheckContext& c, std::string_view line) {
  StoreNumber(line, c.s.userPrmDataLen);
  if (c.s.userPrmDataLen > 0) c.s.userPrmLenFlag = true;
}

// Writes the byte list after the line's "=" into `bytes` from the offset after
// its "(": negative offsets are refused, bytes beyond the parameter limit dropped.
// Returns the offset after the last byte written or read, -1 when refused.
int32_t WriteConstBytes(std::string_view line, std::vector<uint8_t>& bytes) {
  std::string_view offsetText = TextAfter(line, '(');
  int32_t offset = 0;
  ParseGsdNumber(offsetText, offset);
  if (offset < 0) return -1;
  std::string_view list = TextAfter(line, '=');
  int32_t pos = offset;
  uint8_t b = 0;
  while (pos < kMaxUserPrmBytes && ParseGsdByte(list, b)) {
    if (static_cast<size_t>(pos) >= bytes.size()) bytes.resize(static_cast<size_t>(pos) + 1, 0);
    bytes[static_cast<size_t>(pos)] = b;
    ++pos;
  }
  return pos;
}

void ExtUserPrmDataConst(CheckContext& c, std::string_view line) {
  std::vector<uint8_t>& bytes = c.entry.GlobalModule.m_ExtUserPrmDataConst;
  const bool hadBytes = !bytes.empty();
  const int32_t end = WriteConstBytes(line, bytes);
  if (end > 0 || (end == 0 && hadBytes)) c.s.constDataFlag = true;
}

// A module reference line: no "=" and a digit first after trimming.
bool IsModuleReferenceLine(std::string_view line) {
  if (line.find('=') != std::string_view::npos) return false;
  const std::string_view t = TrimLeft(line);
  return !t.empty() && IsGsdDigit(t[0]);
}

// A module block runs to a line that is exactly "EndModule"; from revision 3 on
// it must name its module reference.
void Module(CheckContext& c, std::string_view line) {
  ++c.s.moduleCount;
  bool hasReference = IsModuleReferenceLine(line);
  std::string_view inner;
  while (c.cursor.NextLine(inner)) {
    if (inner.size() == 9 && UpperCopy(inner) == "ENDMODULE") break;
    if (!hasReference && IsModuleReferenceLine(inner)) hasReference = true;
  }
  if (c.s.revision >= 3 && !hasReference) {
    c.message = " Module_Reference";
    c.refusal = PBCORE_ERR_GSD_INCOMPLETE;
  }
}

const std::array<CheckHandler, kw::COUNT>& CheckHandlers() {
  static const std::array<CheckHandler, kw::COUNT> table = [] {
    using E = GsdLibraryEntry;
    using S = CheckState;
    std::array<CheckHandler, kw::COUNT> t{};
    t[kw::VENDOR_NAME] = &VendorName;
    t[kw::MODEL_NAME] = &ModelName;
    t[kw::STATION_TYPE] = &SeenEntry<&S::stationTypeSeen, &E::STATION_TYPE>;
    t[kw::IDENT_NUMBER] = &SeenEntry<&S::identSeen, &E::IDENT_NUMBER>;
    t[kw::GSD_REVISION] = &State<&S::revision>;
    t[kw::MIN_POLL_TIMEOUT] = &SeenEntry<&S::minPollSeen, &E::MIN_POLL_TIMEOUT>;
    t[kw::MAX_DIAG_DATA_LEN] = &SeenEntry<&S::maxDiagSeen, &E::MAX_DIAG_DATA_LEN>;
    t[kw::SLAVE_FAMILY] = &SlaveFamily;
    t[kw::MIN_SLAVE_INTERVALL] = &SeenEntry<&S::minSlaveIntervallSeen, &E::MIN_SLAVE_INTERVALL>;
    t[kw::DPV1_SLAVE] = &EntryFromRevision3<&E::DPV1_SLAVE>;
    t[kw::C1_READ_WRITE_SUPP] = &C1ReadWriteSupp;
    t[kw::DPV1_DATA_TYPES] = &EntryFromRevision3<&E::DPV1_DATA_TYPES>;
    t[kw::CHECK_CFG_MODE] = &EntryFromRevision3<&E::CHECK_CFG_MODE>;
    t[kw::C1_MAX_DATA_LEN] = &Entry<&E::C1_MAX_DATA_LEN>;
    t[kw::C1_RESPONSE_TIMEOUT] = &Entry<&E::C1_RESPONSE_TIMEOUT>;
    t[kw::WD_BASE_1MS_SUPP] = &Entry<&E::WD_BASE_1MS_SUPP>;
    t[kw::DIAGNOSTIC_ALARM_SUPP] = &Entry<&E::DIAGNOSTIC_ALARM_SUPP>;
    t[kw::PROCESS_ALARM_SUPP] = &Entry<&E::PROCESS_ALARM_SUPP>;
    t[kw::PULL_PLUG_ALARM_SUPP] = &Entry<&E::PULL_PLUG_ALARM_SUPP>;
    t[kw::STATUS_ALARM_SUPP] = &Entry<&E::STATUS_ALARM_SUPP>;
    t[kw::UPDATE_ALARM_SUPP] = &Entry<&E::UPDATE_ALARM_SUPP>;
    t[kw::MANUFACTURER_SPECIFIC_ALARM_SUPP] = &Entry<&E::MANUFACTURER_SPECIFIC_ALARM_SUPP>;
    t[kw::EXTRA_ALARM_SAP_SUPP] = &Entry<&E::EXTRA_ALARM_SAP_SUPP>;
    t[kw::ALARM_SEQUENCE_MODE_COUNT] = &Entry<&E::ALARM_SEQUENCE_MODE_COUNT>;
    t[kw::ALARM_TYPE_MODE_SUPP] = &Entry<&E::ALARM_TYPE_MODE_SUPP>;
    t[kw::DIAGNOSTIC_ALARM_REQUIRED] = &Entry<&E::DIAGNOSTIC_ALARM_REQUIRED>;
    t[kw::PROCESS_ALARM_REQUIRED] = &Entry<&E::PROCESS_ALARM_REQUIRED>;
    t[kw::PULL_PLUG_ALARM_REQUIRED] = &Entry<&E::PULL_PLUG_ALARM_REQUIRED>;
    t[kw::STATUS_ALARM_REQUIRED] = &Entry<&E::STATUS_ALARM_REQUIRED>;
    t[kw::UPDATE_ALARM_REQUIRED] = &Entry<&E::UPDATE_ALARM_REQUIRED>;
    t[kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED] = &Entry<&E::MANUFACTURER_SPECIFIC_ALARM_REQUIRED>;
    t[kw::EXTRA_ALARM_SAP_REQUIRED] = &Entry<&E::EXTRA_ALARM_SAP_REQUIRED>;
    t[kw::FAIL_SAFE] = &Entry<&E::FAIL_SAFE>;
    t[kw::FAIL_SAFE_REQUIRED] = &Entry<&E::FAIL_SAFE_REQUIRED>;
    t[kw::C1_READ_WRITE_REQUIRED] = &State<&S::c1ReadWriteRequired>;
    t[kw::C2_READ_WRITE_SUPP] = &State<&S::c2ReadWriteSupp>;
    t[kw::C2_MAX_DATA_LEN] = &State<&S::c2MaxDataLen>;
    t[kw::C2_RESPONSE_TIMEOUT] = &State<&S::c2ResponseTimeout>;
    t[kw::C2_READ_WRITE_REQUIRED] = &State<&S::c2ReadWriteRequired>;
    t[kw::C2_MAX_COUNT_CHANNELS] = &State<&S::c2MaxCountChannels>;
    t[kw::MAX_INITIATE_PDU_LENGTH] = &State<&S::maxInitiatePduLength>;
    t[kw::USER_PRM_DATA_LEN] = &UserPrmDataLen;
    t[kw::MAX_USER_PRM_DATA_LEN] = &SeenEntry<&S::maxUserPrmSeen, &E::MAX_USER_PRM_DATA_LEN>;
    t[kw::EXT_USER_PRM_DATA_CONST] = &ExtUserPrmDataConst;
    t[kw::MODULE] = &Module;
    return t;
  }();
  return table;
}

// Walks the file's keywords into the entry and the check state. A master file
// is complete once its five identifying keywords are known.
int32_t WalkKeywords(CheckContext& c) {
  const auto& handlers = CheckHandlers();
  std::string_view line;
  for (;;) {
    const int32_t k = c.cursor.NextMainKeyword(line);
    if (k < 0) break;
    if (const CheckHandler handler = handlers[static_cast<size_t>(k)]) handler(c, line);
    if (c.refusal != 0) return c.refusal;
    const CheckState& s = c.s;
    if (s.identSeen && s.vendorSeen && s.modelSeen && s.minPollSeen && s.stationTypeSeen && c.entry.STATION_TYPE == 1)
      break;
  }
  return 0;
}

int32_t Fail(std::string& message, std::string text, int32_t code) {
  message = std::move(text);
  return code;
}

const std::string kNl = "\n";

constexpr std::array<int32_t, 6> kAlarmSupp = {kw::DIAGNOSTIC_ALARM_SUPP, kw::PROCESS_ALARM_SUPP,
                                               kw::PULL_PLUG_ALARM_SUPP,  kw::STATUS_ALARM_SUPP,
                                               kw::UPDATE_ALARM_SUPP,     kw::MANUFACTURER_SPECIFIC_ALARM_SUPP};

std::array<uint32_t, 6> AlarmSuppValues(const GsdLibraryEntry& e) {
  return {e.DIAGNOSTIC_ALARM_SUPP, e.PROCESS_ALARM_SUPP, e.PULL_PLUG_ALARM_SUPP,
          e.STATUS_ALARM_SUPP,     e.UPDATE_ALARM_SUPP,  e.MANUFACTURER_SPECIFIC_ALARM_SUPP};
}

// DP-V1 class 1 services of a DP-V1 slave, or their absence in a plain slave.
int32_t CheckDpv1(GsdLibraryEntry& e, const CheckState& s, std::string& message) {
  if (e.DPV1_SLAVE == 0) {
    message = kNl + Kw(kw::DPV1_SLAVE) + " = 0 - ";
    if (s.c1ReadWriteSupp == 1)
      return Fail(message, message + Kw(kw::C1_READ_WRITE_SUPP) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
    if (e.DPV1_DATA_TYPES == 1)
      return Fail(message, message + Kw(kw::DPV1_DATA_TYPES) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
    if (e.CHECK_CFG_MODE == 1)
      return Fail(message, message + Kw(kw::CHECK_CFG_MODE) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
    return 0;
  }
  if (s.c1ReadWriteSupp != 0 && e.C1_MAX_DATA_LEN == 0)
    return Fail(message, Kw(kw::C1_MAX_DATA_LEN) + " > 0", PBCORE_ERR_GSD_INCOMPLETE);
  if (s.c1ReadWriteSupp != 0 && e.C1_RESPONSE_TIMEOUT == 0)
    return Fail(message, Kw(kw::C1_RESPONSE_TIMEOUT) + " > 0", PBCORE_ERR_GSD_INCOMPLETE);
  message = kNl + Kw(kw::DPV1_SLAVE) + " = 1 - ";
  if (!s.UserPrmKnown()) return Fail(message, message + Kw(kw::USER_PRM_DATA_LEN) + " = 0", PBCORE_ERR_GSD_INCOMPLETE);
  if (s.maxUserPrmSeen && s.constDataFlag &&
      static_cast<int64_t>(e.MAX_USER_PRM_DATA_LEN) <
          static_cast<int64_t>(e.GlobalModule.m_ExtUserPrmDataConst.size())) {
    return Fail(message, "size of " + Kw(kw::EXT_USER_PRM_DATA_CONST) + " > " + "MAX_USER_PRM_DATA_LEN",
                PBCORE_ERR_GSD_INCONSISTENT);
  }
  if (s.c1ReadWriteSupp == 0 && s.c2ReadWriteSupp != 0) {
    e.DPV1_SLAVE = 0;
    return 0;
  }
  if (s.c1ReadWriteSupp != 0 || s.c2ReadWriteSupp != 0) return 0;
  message += Kw(kw::C1_READ_WRITE_SUPP) + " = 0 - ";
  if (Signed(e.C1_MAX_DATA_LEN) > 0)
    return Fail(message, message + Kw(kw::C1_MAX_DATA_LEN) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
  if (Signed(e.C1_RESPONSE_TIMEOUT) > 0)
    return Fail(message, message + Kw(kw::C1_RESPONSE_TIMEOUT) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
  if (s.c1ReadWriteRequired != 0)
    return Fail(message, message + Kw(kw::C1_READ_WRITE_REQUIRED) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
  const std::array<uint32_t, 6> supp = AlarmSuppValues(e);
  for (size_t i = 0; i < supp.size(); ++i) {
    if (supp[i] != 0) return Fail(message, message + Kw(kAlarmSupp[i]) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
  }
  return 0;
}

// Keywords a slave file needs; before revision 3 two of them have defaults.
int32_t CheckSlaveBasics(GsdLibraryEntry& e, const CheckState& s, std::string& message) {
  if (!s.maxDiagSeen) {
    if (s.revision >= 3) return Fail(message, "MAX_DIAG_DATA_LEN", PBCORE_ERR_GSD_INCOMPLETE);
    e.MAX_DIAG_DATA_LEN = 244;
  }
  if (!s.slaveFamilySeen) {
    if (s.revision >= 3) return Fail(message, "SLAVE_FAMILY", PBCORE_ERR_GSD_INCOMPLETE);
    e.SLAVE_FAMILY = "0";
  }
  if (!s.minSlaveIntervallSeen) return Fail(message, "MIN_SLAVE_INTERVALL", PBCORE_ERR_GSD_INCOMPLETE);
  return 0;
}

// A required alarm of a DP-V1 slave with class 1 services must be supported.
int32_t CheckRequiredAlarms(const GsdLibraryEntry& e, std::string& message) {
  message = kNl + Kw(kw::DPV1_SLAVE) + " = 1 - " + Kw(kw::C1_READ_WRITE_SUPP) + " = 1 - ";
  if (e.DIAGNOSTIC_ALARM_REQUIRED == 1) {
    message += kNl + Kw(kw::DIAGNOSTIC_ALARM_REQUIRED) + " = 1 - ";
    if (e.DIAGNOSTIC_ALARM_SUPP == 0)
      return Fail(message, message + Kw(kw::DIAGNOSTIC_ALARM_SUPP) + " = 0", PBCORE_ERR_GSD_INCONSISTENT);
  }
  const std::array<std::array<uint32_t, 2>, 5> pairs = {
      {{e.PROCESS_ALARM_REQUIRED, e.PROCESS_ALARM_SUPP},
       {e.PULL_PLUG_ALARM_REQUIRED, e.PULL_PLUG_ALARM_SUPP},
       {e.STATUS_ALARM_REQUIRED, e.STATUS_ALARM_SUPP},
       {e.UPDATE_ALARM_REQUIRED, e.UPDATE_ALARM_SUPP},
       {e.MANUFACTURER_SPECIFIC_ALARM_REQUIRED, e.MANUFACTURER_SPECIFIC_ALARM_SUPP}}};
  constexpr std::array<int32_t, 5> kRequired = {kw::PROCESS_ALARM_REQUIRED, kw::PULL_PLUG_ALARM_REQUIRED,
                                                kw::STATUS_ALARM_REQUIRED, kw::UPDATE_ALARM_REQUIRED,
                                                kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED};
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i][0] == 1 && pairs[i][1] == 0) {
      return Fail(message, message + kNl + Kw(kRequired[i]) + " = 1 - " + Kw(kAlarmSupp[i + 1]) + " = 0",
                  PBCORE_ERR_GSD_INCONSISTENT);
    }
  }
  return 0;
}

// The alarm and fail-safe rules of revision 3 files.
int32_t CheckRevision3(const GsdLibraryEntry& e, const CheckState& s, std::string& message) {
  if (s.revision < 3) return 0;
  bool anyAlarm = false;
  for (uint32_t v : AlarmSuppValues(e)) anyAlarm = anyAlarm || v == 1;
  if (e.ALARM_TYPE_MODE_SUPP == 0 && e.ALARM_SEQUENCE_MODE_COUNT == 0 && anyAlarm) {
    return Fail(message,
                kNl + Kw(kw::ALARM_TYPE_MODE_SUPP) + " = 0 - " + Kw(kw::ALARM_SEQUENCE_MODE_COUNT) +
                    " = 0 with supported alarms",
                PBCORE_ERR_GSD_INCONSISTENT);
  }
  if (e.DPV1_SLAVE == 1 && s.c1ReadWriteSupp == 1) {
    if (const int32_t r = CheckRequiredAlarms(e, message); r != 0) return r;
  }
  if (e.EXTRA_ALARM_SAP_REQUIRED == 1 && e.EXTRA_ALARM_SAP_SUPP == 0) {
    return Fail(message, kNl + Kw(kw::EXTRA_ALARM_SAP_REQUIRED) + " = 1 - " + Kw(kw::EXTRA_ALARM_SAP_SUPP) + " = 0",
                PBCORE_ERR_GSD_INCONSISTENT);
  }
  if (e.FAIL_SAFE == 0 && e.FAIL_SAFE_REQUIRED == 1) {
    return Fail(message, kNl + Kw(kw::FAIL_SAFE_REQUIRED) + " = 1 - " + Kw(kw::FAIL_SAFE) + " = 0",
                PBCORE_ERR_GSD_INCONSISTENT);
  }
  return 0;
}

// Class 2 values without class 2 services, and the 1 ms watchdog base without parameters.
int32_t CheckClass2AndWatchdog(const GsdLibraryEntry& e, const CheckState& s, std::string& message) {
  if (s.c2ReadWriteSupp == 0) {
    message = kNl + Kw(kw::C2_READ_WRITE_SUPP) + " = 0 - ";
    const std::array<std::pair<int32_t, uint32_t>, 5> c2 = {{{kw::C2_MAX_DATA_LEN, s.c2MaxDataLen},
                                                             {kw::C2_RESPONSE_TIMEOUT, s.c2ResponseTimeout},
                                                             {kw::C2_READ_WRITE_REQUIRED, s.c2ReadWriteRequired},
                                                             {kw::C2_MAX_COUNT_CHANNELS, s.c2MaxCountChannels},
                                                             {kw::MAX_INITIATE_PDU_LENGTH, s.maxInitiatePduLength}}};
    for (const auto& [keyword, value] : c2) {
      if (Signed(value) > 0) return Fail(message, message + Kw(keyword) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
    }
  }
  if (e.WD_BASE_1MS_SUPP == 1) {
    message = kNl + Kw(kw::WD_BASE_1MS_SUPP) + " = 1 - ";
    if (!s.UserPrmKnown())
      return Fail(message, message + Kw(kw::USER_PRM_DATA_LEN) + " = 0", PBCORE_ERR_GSD_INCONSISTENT);
  }
  return 0;
}

// Identity first; a master file needs its poll time-out, a slave file modules
// and the slave rules.
int32_t CheckRules(GsdLibraryEntry& e, const CheckState& s, std::string& message) {
  if (!s.identSeen) return Fail(message, "IDENT_NUMBER", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.vendorSeen) return Fail(message, "VENDOR_NAME", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.modelSeen) return Fail(message, "MODEL_NAME", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.stationTypeSeen) return Fail(message, "STATION_TYPE", PBCORE_ERR_GSD_INCOMPLETE);
  if (e.STATION_TYPE != 0) {
    if (!s.minPollSeen) return Fail(message, "MIN_POLL_TIMEOUT", PBCORE_ERR_GSD_INCOMPLETE);
    return 0;
  }
  if (s.moduleCount == 0) return Fail(message, "", PBCORE_ERR_GSD_NO_MODULES);
  for (auto rule : {&CheckDpv1, &CheckSlaveBasics}) {
    if (const int32_t r = rule(e, s, message); r != 0) return r;
  }
  if (const int32_t r = CheckRevision3(e, s, message); r != 0) return r;
  return CheckClass2AndWatchdog(e, s, message);
}

}  // namespace

int32_t GsdLibraryEntry::CheckGsdFile(const ParsedGsd& parsed, const std::string& path, std::string& message) {
  PendingPath = path;
  ModeFlags = 0;
  GsdLineCursor cursor(parsed);
  CheckContext c{*this, cursor, message, {}};
  if (const int32_t refused = WalkKeywords(c); refused != 0) return refused;
  return CheckRules(*this, c.s, message);
}

int32_t GsdLibraryEntry::CheckGsdFile(GsdTextFile& file, const std::string& path, std::string& message,
                                      const GsdKeywordArrays& keywords) {
  return CheckGsdFile(ParsedGsd(file, keywords.main), path, message);
}

namespace {

// The conditions of a message, "A = 1 - B = 0" read as A = 1, B = 0.
std::vector<std::string> Conditions(std::string_view message) {
  std::vector<std::string> parts;
  std::string text;
  for (char ch : message)
    if (ch != '\n') text += ch;
  for (size_t start = 0;;) {
    const size_t dash = text.find(" - ", start);
    std::string part = text.substr(start, dash == std::string::npos ? dash : dash - start);
    while (!part.empty() && part.front() == ' ') part.erase(part.begin());
    while (!part.empty() && part.back() == ' ') part.pop_back();
    if (!part.empty()) parts.push_back(part);
    if (dash == std::string::npos) break;
    start = dash + 3;
  }
  return parts;
}

bool IsKeywordName(std::string_view text) {
  if (text.empty()) return false;
  for (char ch : text)
    if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_')) return false;
  return true;
}

}  // namespace

// The messages above, read back: a bare keyword is one that is missing; "X > 0"
// alone is a value that class 1 services need; a chain of conditions ends
// with the one the others contradict.
std::string GsdLibraryEntry::CheckRefusalReason(int32_t code, std::string_view message) {
  const std::vector<std::string> parts = Conditions(message);
  const std::string last = parts.empty() ? std::string() : parts.back();
  std::string joined;
  for (size_t i = 0; i + 1 < parts.size(); ++i) joined += (i ? " and " : "") + parts[i];
  if (code == PBCORE_ERR_GSD_NO_MODULES) return "a slave's GSD file without modules (-27): it has no Module block";
  if (code == PBCORE_ERR_GSD_INCOMPLETE) {
    const std::string head = "incomplete GSD file (-22): ";
    if (last == "Module_Reference")
      return head + "a Module block has no module reference line, which a file of GSD_Revision 3 or later needs";
    if (parts.size() == 1 && IsKeywordName(last)) return head + "the keyword " + last + " is missing";
    if (parts.size() == 1 && last.ends_with(" > 0"))
      return head + Kw(kw::C1_READ_WRITE_SUPP) + " = 1 needs " + last + "; the file gives none or 0";
    if (parts.size() > 1 && last.ends_with(" = 0"))
      return head + joined + " needs " + last.substr(0, last.size() - 4) + " above 0; the file gives none or 0";
    return head + std::string(message);
  }
  if (code == PBCORE_ERR_GSD_INCONSISTENT) {
    const std::string head = "inconsistent GSD file (-23): ";
    if (parts.size() > 1) return head + joined + (parts.size() > 2 ? " contradict " : " contradicts ") + last;
    return head + last;
  }
  return std::string(message);
}

}  // namespace pb
