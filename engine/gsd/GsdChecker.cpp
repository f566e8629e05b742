// The check a GSD file passes before it becomes a library entry: one pass over
// the file that fills the entry's basic keyword values, then a fixed list of
// rules for completeness (-22), consistency (-23) and modules (-27). The first
// rule that fails ends the check with its message.
#include <array>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdText.h"
#include "pbcore.h"

namespace pb {

namespace {

std::string Kw(int32_t index) {
  return std::string(GsdKeywordTable[static_cast<size_t>(index)]);
}

// Reads the number after the line's first "=" into `field`; an unreadable value
// leaves the field as it was.
template <class T>
void StoreNumber(const std::string& line, T& field) {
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
};

// A module reference line: no "=" and a digit first after trimming.
bool IsModuleReferenceLine(std::string_view line) {
  if (line.find('=') != std::string_view::npos) return false;
  const std::string_view t = TrimLeft(line);
  return !t.empty() && IsGsdDigit(t[0]);
}

// Writes the byte list after the line's "=" into `bytes` from the offset after
// its "(": negative offsets are refused, bytes beyond the parameter limit dropped.
// Returns the offset after the last byte written or read, -1 when refused.
int32_t WriteConstBytes(const std::string& line, std::vector<uint8_t>& bytes) {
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

}  // namespace

int32_t GsdLibraryEntry::CheckGsdFile(GsdTextFile& file, const std::string& path, std::string& message,
                                      const GsdKeywordArrays& keywords) {
  PendingPath = path;
  ProfibusSectionSeen = 0;
  ModeFlags = 0;
  CheckState s;
  std::string line;

  for (;;) {
    const int32_t k = MatchGsdKeyword(line, file, keywords.main);
    if (k < 0) break;
    switch (k) {
      case kw::VENDOR_NAME:
        s.vendorSeen = true;
        VENDOR_NAME.assign(QuotedText(line));
        break;
      case kw::MODEL_NAME:
        s.modelSeen = true;
        MODEL_NAME.assign(Trim(QuotedText(line)));
        break;
      case kw::STATION_TYPE:
        s.stationTypeSeen = true;
        StoreNumber(line, STATION_TYPE);
        break;
      case kw::IDENT_NUMBER:
        s.identSeen = true;
        StoreNumber(line, IDENT_NUMBER);
        break;
      case kw::GSD_REVISION:
        StoreNumber(line, s.revision);
        break;
      case kw::MIN_POLL_TIMEOUT:
        s.minPollSeen = true;
        StoreNumber(line, MIN_POLL_TIMEOUT);
        break;
      case kw::MAX_DIAG_DATA_LEN:
        s.maxDiagSeen = true;
        StoreNumber(line, MAX_DIAG_DATA_LEN);
        break;
      case kw::SLAVE_FAMILY:
        s.slaveFamilySeen = true;
        SLAVE_FAMILY.assign(TextAfter(line, '='));
        break;
      case kw::MIN_SLAVE_INTERVALL:
        s.minSlaveIntervallSeen = true;
        StoreNumber(line, MIN_SLAVE_INTERVALL);
        break;
      case kw::DPV1_SLAVE:
        if (s.revision >= 3) StoreNumber(line, DPV1_SLAVE);
        break;
      case kw::C1_READ_WRITE_SUPP:
        if (s.revision >= 3) StoreNumber(line, s.c1ReadWriteSupp);
        break;
      case kw::DPV1_DATA_TYPES:
        if (s.revision >= 3) StoreNumber(line, DPV1_DATA_TYPES);
        break;
      case kw::CHECK_CFG_MODE:
        if (s.revision >= 3) StoreNumber(line, CHECK_CFG_MODE);
        break;
      case kw::C1_MAX_DATA_LEN:
        StoreNumber(line, C1_MAX_DATA_LEN);
        break;
      case kw::C1_RESPONSE_TIMEOUT:
        StoreNumber(line, C1_RESPONSE_TIMEOUT);
        break;
      case kw::WD_BASE_1MS_SUPP:
        StoreNumber(line, WD_BASE_1MS_SUPP);
        break;
      case kw::DIAGNOSTIC_ALARM_SUPP:
        StoreNumber(line, DIAGNOSTIC_ALARM_SUPP);
        break;
      case kw::PROCESS_ALARM_SUPP:
        StoreNumber(line, PROCESS_ALARM_SUPP);
        break;
      case kw::PULL_PLUG_ALARM_SUPP:
        StoreNumber(line, PULL_PLUG_ALARM_SUPP);
        break;
      case kw::STATUS_ALARM_SUPP:
        StoreNumber(line, STATUS_ALARM_SUPP);
        break;
      case kw::UPDATE_ALARM_SUPP:
        StoreNumber(line, UPDATE_ALARM_SUPP);
        break;
      case kw::MANUFACTURER_SPECIFIC_ALARM_SUPP:
        StoreNumber(line, MANUFACTURER_SPECIFIC_ALARM_SUPP);
        break;
      case kw::EXTRA_ALARM_SAP_SUPP:
        StoreNumber(line, EXTRA_ALARM_SAP_SUPP);
        break;
      case kw::ALARM_SEQUENCE_MODE_COUNT:
        StoreNumber(line, ALARM_SEQUENCE_MODE_COUNT);
        break;
      case kw::ALARM_TYPE_MODE_SUPP:
        StoreNumber(line, ALARM_TYPE_MODE_SUPP);
        break;
      case kw::DIAGNOSTIC_ALARM_REQUIRED:
        StoreNumber(line, DIAGNOSTIC_ALARM_REQUIRED);
        break;
      case kw::PROCESS_ALARM_REQUIRED:
        StoreNumber(line, PROCESS_ALARM_REQUIRED);
        break;
      case kw::PULL_PLUG_ALARM_REQUIRED:
        StoreNumber(line, PULL_PLUG_ALARM_REQUIRED);
        break;
      case kw::STATUS_ALARM_REQUIRED:
        StoreNumber(line, STATUS_ALARM_REQUIRED);
        break;
      case kw::UPDATE_ALARM_REQUIRED:
        StoreNumber(line, UPDATE_ALARM_REQUIRED);
        break;
      case kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED:
        StoreNumber(line, MANUFACTURER_SPECIFIC_ALARM_REQUIRED);
        break;
      case kw::EXTRA_ALARM_SAP_REQUIRED:
        StoreNumber(line, EXTRA_ALARM_SAP_REQUIRED);
        break;
      case kw::FAIL_SAFE:
        StoreNumber(line, FAIL_SAFE);
        break;
      case kw::FAIL_SAFE_REQUIRED:
        StoreNumber(line, FAIL_SAFE_REQUIRED);
        break;
      case kw::C1_READ_WRITE_REQUIRED:
        StoreNumber(line, s.c1ReadWriteRequired);
        break;
      case kw::C2_READ_WRITE_SUPP:
        StoreNumber(line, s.c2ReadWriteSupp);
        break;
      case kw::C2_MAX_DATA_LEN:
        StoreNumber(line, s.c2MaxDataLen);
        break;
      case kw::C2_RESPONSE_TIMEOUT:
        StoreNumber(line, s.c2ResponseTimeout);
        break;
      case kw::C2_READ_WRITE_REQUIRED:
        StoreNumber(line, s.c2ReadWriteRequired);
        break;
      case kw::C2_MAX_COUNT_CHANNELS:
        StoreNumber(line, s.c2MaxCountChannels);
        break;
      case kw::MAX_INITIATE_PDU_LENGTH:
        StoreNumber(line, s.maxInitiatePduLength);
        break;
      case kw::USER_PRM_DATA_LEN:
        StoreNumber(line, s.userPrmDataLen);
        if (s.userPrmDataLen > 0) s.userPrmLenFlag = true;
        break;
      case kw::MAX_USER_PRM_DATA_LEN:
        s.maxUserPrmSeen = true;
        StoreNumber(line, MAX_USER_PRM_DATA_LEN);
        break;
      case kw::EXT_USER_PRM_DATA_CONST: {
        const bool hadBytes = !GlobalModule.m_ExtUserPrmDataConst.empty();
        const int32_t end = WriteConstBytes(line, GlobalModule.m_ExtUserPrmDataConst);
        if (end > 0 || (end == 0 && hadBytes)) s.constDataFlag = true;
        break;
      }
      case kw::MODULE: {
        ++s.moduleCount;
        bool hasReference = IsModuleReferenceLine(line);
        std::string inner;
        while (file.ReadGsdLine(inner)) {
          if (inner.size() == 9 && UpperCopy(inner) == "ENDMODULE") break;
          if (!hasReference && IsModuleReferenceLine(inner)) hasReference = true;
        }
        if (s.revision >= 3 && !hasReference) {
          message = " Module_Reference";
          return PBCORE_ERR_GSD_INCOMPLETE;
        }
        break;
      }
      default:
        break;
    }
    // A master file is complete once its five identifying keywords are known.
    if (s.identSeen && s.vendorSeen && s.modelSeen && s.minPollSeen && s.stationTypeSeen && STATION_TYPE == 1) break;
  }

  const auto fail = [&](std::string text, int32_t code) {
    message = std::move(text);
    return code;
  };

  if (!s.identSeen) return fail("IDENT_NUMBER", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.vendorSeen) return fail("VENDOR_NAME", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.modelSeen) return fail("MODEL_NAME", PBCORE_ERR_GSD_INCOMPLETE);
  if (!s.stationTypeSeen) return fail("STATION_TYPE", PBCORE_ERR_GSD_INCOMPLETE);
  if (STATION_TYPE != 0) {
    if (!s.minPollSeen) return fail("MIN_POLL_TIMEOUT", PBCORE_ERR_GSD_INCOMPLETE);
    return 0;
  }
  if (s.moduleCount == 0) return fail("", PBCORE_ERR_GSD_NO_MODULES);

  const std::string nl = "\n";
  const bool userPrmKnown = s.userPrmLenFlag || s.maxUserPrmSeen;
  const std::array<int32_t, 6> alarmSupp = {kw::DIAGNOSTIC_ALARM_SUPP, kw::PROCESS_ALARM_SUPP,
                                            kw::PULL_PLUG_ALARM_SUPP,  kw::STATUS_ALARM_SUPP,
                                            kw::UPDATE_ALARM_SUPP,     kw::MANUFACTURER_SPECIFIC_ALARM_SUPP};
  const std::array<uint32_t, 6> alarmSuppValue = {DIAGNOSTIC_ALARM_SUPP, PROCESS_ALARM_SUPP,
                                                  PULL_PLUG_ALARM_SUPP,  STATUS_ALARM_SUPP,
                                                  UPDATE_ALARM_SUPP,     MANUFACTURER_SPECIFIC_ALARM_SUPP};

  if (DPV1_SLAVE != 0) {
    if (s.c1ReadWriteSupp != 0 && C1_MAX_DATA_LEN == 0)
      return fail(Kw(kw::C1_MAX_DATA_LEN) + " > 0", PBCORE_ERR_GSD_INCOMPLETE);
    if (s.c1ReadWriteSupp != 0 && C1_RESPONSE_TIMEOUT == 0)
      return fail(Kw(kw::C1_RESPONSE_TIMEOUT) + " > 0", PBCORE_ERR_GSD_INCOMPLETE);
    message = nl + Kw(kw::DPV1_SLAVE) + " = 1 - ";
    if (!userPrmKnown) return fail(message + Kw(kw::USER_PRM_DATA_LEN) + " = 0", PBCORE_ERR_GSD_INCOMPLETE);
    if (s.maxUserPrmSeen && s.constDataFlag &&
        static_cast<int64_t>(MAX_USER_PRM_DATA_LEN) < static_cast<int64_t>(GlobalModule.m_ExtUserPrmDataConst.size())) {
      return fail("size of " + Kw(kw::EXT_USER_PRM_DATA_CONST) + " > " + "MAX_USER_PRM_DATA_LEN",
                  PBCORE_ERR_GSD_INCONSISTENT);
    }
    if (s.c1ReadWriteSupp == 0 && s.c2ReadWriteSupp != 0) {
      DPV1_SLAVE = 0;
    } else if (s.c1ReadWriteSupp == 0 && s.c2ReadWriteSupp == 0) {
      message += Kw(kw::C1_READ_WRITE_SUPP) + " = 0 - ";
      if (Signed(C1_MAX_DATA_LEN) > 0)
        return fail(message + Kw(kw::C1_MAX_DATA_LEN) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
      if (Signed(C1_RESPONSE_TIMEOUT) > 0)
        return fail(message + Kw(kw::C1_RESPONSE_TIMEOUT) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
      if (s.c1ReadWriteRequired != 0)
        return fail(message + Kw(kw::C1_READ_WRITE_REQUIRED) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
      for (size_t i = 0; i < alarmSupp.size(); ++i) {
        if (alarmSuppValue[i] != 0) return fail(message + Kw(alarmSupp[i]) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
      }
    }
  } else {
    message = nl + Kw(kw::DPV1_SLAVE) + " = 0 - ";
    if (s.c1ReadWriteSupp == 1) return fail(message + Kw(kw::C1_READ_WRITE_SUPP) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
    if (DPV1_DATA_TYPES == 1) return fail(message + Kw(kw::DPV1_DATA_TYPES) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
    if (CHECK_CFG_MODE == 1) return fail(message + Kw(kw::CHECK_CFG_MODE) + " = 1", PBCORE_ERR_GSD_INCONSISTENT);
  }

  if (!s.maxDiagSeen) {
    if (s.revision >= 3) return fail("MAX_DIAG_DATA_LEN", PBCORE_ERR_GSD_INCOMPLETE);
    MAX_DIAG_DATA_LEN = 244;
  }
  if (!s.slaveFamilySeen) {
    if (s.revision >= 3) return fail("SLAVE_FAMILY", PBCORE_ERR_GSD_INCOMPLETE);
    SLAVE_FAMILY = "0";
  }
  if (!s.minSlaveIntervallSeen) return fail("MIN_SLAVE_INTERVALL", PBCORE_ERR_GSD_INCOMPLETE);

  if (s.revision >= 3) {
    bool anyAlarm = false;
    for (uint32_t v : alarmSuppValue) anyAlarm = anyAlarm || v == 1;
    if (ALARM_TYPE_MODE_SUPP == 0 && ALARM_SEQUENCE_MODE_COUNT == 0 && anyAlarm) {
      return fail(nl + Kw(kw::ALARM_TYPE_MODE_SUPP) + " = 0 - " + Kw(kw::ALARM_SEQUENCE_MODE_COUNT) +
                      " = 0 with supported alarms",
                  PBCORE_ERR_GSD_INCONSISTENT);
    }
    if (DPV1_SLAVE == 1 && s.c1ReadWriteSupp == 1) {
      message = nl + Kw(kw::DPV1_SLAVE) + " = 1 - " + Kw(kw::C1_READ_WRITE_SUPP) + " = 1 - ";
      if (DIAGNOSTIC_ALARM_REQUIRED == 1) {
        message += nl + Kw(kw::DIAGNOSTIC_ALARM_REQUIRED) + " = 1 - ";
        if (DIAGNOSTIC_ALARM_SUPP == 0)
          return fail(message + Kw(kw::DIAGNOSTIC_ALARM_SUPP) + " = 0", PBCORE_ERR_GSD_INCONSISTENT);
      }
      const std::array<std::array<uint32_t, 2>, 5> pairs = {
          {{PROCESS_ALARM_REQUIRED, PROCESS_ALARM_SUPP},
           {PULL_PLUG_ALARM_REQUIRED, PULL_PLUG_ALARM_SUPP},
           {STATUS_ALARM_REQUIRED, STATUS_ALARM_SUPP},
           {UPDATE_ALARM_REQUIRED, UPDATE_ALARM_SUPP},
           {MANUFACTURER_SPECIFIC_ALARM_REQUIRED, MANUFACTURER_SPECIFIC_ALARM_SUPP}}};
      const std::array<int32_t, 5> requiredKw = {kw::PROCESS_ALARM_REQUIRED, kw::PULL_PLUG_ALARM_REQUIRED,
                                                 kw::STATUS_ALARM_REQUIRED, kw::UPDATE_ALARM_REQUIRED,
                                                 kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED};
      for (size_t i = 0; i < pairs.size(); ++i) {
        if (pairs[i][0] == 1 && pairs[i][1] == 0) {
          return fail(message + nl + Kw(requiredKw[i]) + " = 1 - " + Kw(alarmSupp[i + 1]) + " = 0",
                      PBCORE_ERR_GSD_INCONSISTENT);
        }
      }
    }
    if (EXTRA_ALARM_SAP_REQUIRED == 1 && EXTRA_ALARM_SAP_SUPP == 0) {
      return fail(nl + Kw(kw::EXTRA_ALARM_SAP_REQUIRED) + " = 1 - " + Kw(kw::EXTRA_ALARM_SAP_SUPP) + " = 0",
                  PBCORE_ERR_GSD_INCONSISTENT);
    }
    if (FAIL_SAFE == 0 && FAIL_SAFE_REQUIRED == 1) {
      return fail(nl + Kw(kw::FAIL_SAFE_REQUIRED) + " = 1 - " + Kw(kw::FAIL_SAFE) + " = 0",
                  PBCORE_ERR_GSD_INCONSISTENT);
    }
  }

  if (s.c2ReadWriteSupp == 0) {
    message = nl + Kw(kw::C2_READ_WRITE_SUPP) + " = 0 - ";
    const std::array<std::pair<int32_t, uint32_t>, 5> c2 = {{{kw::C2_MAX_DATA_LEN, s.c2MaxDataLen},
                                                             {kw::C2_RESPONSE_TIMEOUT, s.c2ResponseTimeout},
                                                             {kw::C2_READ_WRITE_REQUIRED, s.c2ReadWriteRequired},
                                                             {kw::C2_MAX_COUNT_CHANNELS, s.c2MaxCountChannels},
                                                             {kw::MAX_INITIATE_PDU_LENGTH, s.maxInitiatePduLength}}};
    for (const auto& [keyword, value] : c2) {
      if (Signed(value) > 0) return fail(message + Kw(keyword) + " > 0", PBCORE_ERR_GSD_INCONSISTENT);
    }
  }
  if (WD_BASE_1MS_SUPP == 1) {
    message = nl + Kw(kw::WD_BASE_1MS_SUPP) + " = 1 - ";
    if (!userPrmKnown) return fail(message + Kw(kw::USER_PRM_DATA_LEN) + " = 0", PBCORE_ERR_GSD_INCONSISTENT);
  }
  return 0;
}

}  // namespace pb
