// Reads the details of an installed GSD file once, when they are first needed:
// module definitions, user-parameter definitions, parameter texts, diagnosis
// texts, the slave's own parameter bytes and the supported baud rates.
#include <array>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdText.h"

namespace pb {

namespace {

// Baud-rate code of each MAXTSDR keyword, in keyword rate order.
constexpr std::array<size_t, kKeywordRateCount> kMaxTsdrCode = {0, 1, 10, 11, 2, 3, 4, 6, 7, 8, 9};

// Reads a number from `text` into `field`; an unreadable value keeps the field.
template <class T>
void Number(std::string_view text, T& field) {
  int32_t v = static_cast<int32_t>(field);
  ParseGsdNumber(text, v);
  field = static_cast<T>(v);
}

int32_t NumberAfter(std::string_view line, char c, int32_t fallback = 0) {
  int32_t v = fallback;
  std::string_view text = TextAfter(line, c);
  ParseGsdNumber(text, v);
  return v;
}

// Writes a byte list into `bytes` from `offset` on, growing it; bytes past the
// parameter limit are dropped.
void WriteByteList(std::string_view list, std::vector<uint8_t>& bytes, int32_t offset) {
  uint8_t b = 0;
  int32_t pos = offset;
  while (pos < kMaxUserPrmBytes && ParseGsdByte(list, b)) {
    if (static_cast<size_t>(pos) >= bytes.size()) bytes.resize(static_cast<size_t>(pos) + 1, 0);
    bytes[static_cast<size_t>(pos)] = b;
    ++pos;
  }
}

// Sets element `n` of a text array, growing it; indexes outside 0..limit-1 are ignored.
void SetIndexedText(std::vector<std::string>& texts, int32_t n, int32_t limit, std::string_view text) {
  if (n < 0 || n >= limit) return;
  if (static_cast<size_t>(n) >= texts.size()) texts.resize(static_cast<size_t>(n) + 1);
  texts[static_cast<size_t>(n)].assign(text);
}

// The number between the first "(" and the next ")".
int32_t NumberInParentheses(std::string_view line, int32_t fallback) {
  const size_t open = line.find('(');
  if (open == std::string_view::npos) return fallback;
  std::string_view inner = line.substr(open + 1);
  const size_t close = inner.find(')');
  if (close != std::string_view::npos) inner = inner.substr(0, close);
  int32_t v = fallback;
  ParseGsdNumber(inner, v);
  return v;
}

// A structured-parameter reference line: offset after "(", reference after "=".
// Returns false for a reference the file does not define or an offset outside
// the parameter bytes: such a reference is skipped.
bool ReadValueReference(const GsdLibraryEntry& entry, const std::string& line, ExtUserPrmDataValue& value,
                        const ExtUserPrmData*& def) {
  value.m_ExtUserPrmDataOffset = NumberAfter(line, '(');
  value.m_ExtUserPrmDataRef = NumberAfter(line, '=');
  if (value.m_ExtUserPrmDataOffset < 0 || value.m_ExtUserPrmDataOffset >= kMaxUserPrmBytes) return false;
  def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
  if (def == nullptr) return false;
  value.Value = def->Default;
  return true;
}

}  // namespace

void GsdLibraryEntry::ReadGsdFile(const GsdKeywordArrays& keywords) {
  if (PendingPath.empty()) return;
  GsdTextFile file;
  // The file may have gone since it was installed: the entry then keeps its
  // installed values, and a later call tries again.
  if (!file.Open(PendingPath)) return;

  ProfibusSectionSeen = 0;
  ModeFlags = 0;
  int32_t revision = 0;
  int32_t c1ReadWrite = 0;
  int32_t c2ReadWrite = 0;
  int32_t userPrmLen = 0;
  bool referenceSeen = false;
  bool constantSeen = false;
  std::array<uint8_t, kKeywordRateCount> rateSupport{};

  std::string line;
  for (;;) {
    const int32_t k = MatchGsdKeyword(line, file, keywords.main);
    if (k < 0) break;
    if (k == 0) continue;
    std::string_view value = TrimLeft(std::string_view(line).substr(keywords.main[static_cast<size_t>(k)].size()));
    value = TrimLeft(TextAfter(value, '='));

    switch (k) {
      case kw::VENDOR_NAME:
        VENDOR_NAME.assign(QuotedText(line));
        break;
      case kw::MODEL_NAME:
        MODEL_NAME.assign(Trim(QuotedText(line)));
        break;
      case kw::DIAG_UPDATE_DELAY:
        Number(value, DIAG_UPDATE_DELAY);
        break;
      case kw::DPV1_SLAVE:
        if (revision >= 3) Number(value, DPV1_SLAVE);
        break;
      case kw::C1_READ_WRITE_SUPP:
        Number(value, c1ReadWrite);
        break;
      case kw::C2_READ_WRITE_SUPP:
        Number(value, c2ReadWrite);
        break;
      case kw::EXTRA_ALARM_SAP_SUPP:
        Number(value, EXTRA_ALARM_SAP_SUPP);
        break;
      case kw::ALARM_SEQUENCE_MODE_COUNT:
        Number(value, ALARM_SEQUENCE_MODE_COUNT);
        break;
      case kw::ALARM_TYPE_MODE_SUPP:
        Number(value, ALARM_TYPE_MODE_SUPP);
        break;
      case kw::DIAGNOSTIC_ALARM_REQUIRED:
        Number(value, DIAGNOSTIC_ALARM_REQUIRED);
        break;
      case kw::PROCESS_ALARM_REQUIRED:
        Number(value, PROCESS_ALARM_REQUIRED);
        break;
      case kw::PULL_PLUG_ALARM_REQUIRED:
        Number(value, PULL_PLUG_ALARM_REQUIRED);
        break;
      case kw::STATUS_ALARM_REQUIRED:
        Number(value, STATUS_ALARM_REQUIRED);
        break;
      case kw::UPDATE_ALARM_REQUIRED:
        Number(value, UPDATE_ALARM_REQUIRED);
        break;
      case kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED:
        Number(value, MANUFACTURER_SPECIFIC_ALARM_REQUIRED);
        break;
      case kw::SET_SLAVE_ADD_SUPP:
        Number(value, SET_SLAVE_ADD_SUPP);
        break;
      case kw::MASTER_DPV1_ALARM_SUPP:
        Number(value, MASTER_DPV1_ALARM_SUPP);
        break;
      case kw::MASTER_DIAGNOSTIC_ALARM_SUPP:
        Number(value, MASTER_DIAGNOSTIC_ALARM_SUPP);
        break;
      case kw::MASTER_PROCESS_ALARM_SUPP:
        Number(value, MASTER_PROCESS_ALARM_SUPP);
        break;
      case kw::MASTER_PULL_PLUG_ALARM_SUPP:
        Number(value, MASTER_PULL_PLUG_ALARM_SUPP);
        break;
      case kw::MASTER_STATUS_ALARM_SUPP:
        Number(value, MASTER_STATUS_ALARM_SUPP);
        break;
      case kw::MASTER_UPDATE_ALARM_SUPP:
        Number(value, MASTER_UPDATE_ALARM_SUPP);
        break;
      case kw::MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP:
        Number(value, MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP);
        break;
      case kw::MASTER_EXTRA_ALARM_SAP_SUPP:
        Number(value, MASTER_EXTRA_ALARM_SAP_SUPP);
        break;
      case kw::MASTER_ALARM_SEQUENCE_MODE:
        Number(value, MASTER_ALARM_SEQUENCE_MODE);
        break;
      case kw::MASTER_ALARM_TYPE_MODE_SUPP:
        Number(value, MASTER_ALARM_TYPE_MODE_SUPP);
        break;
      case kw::SLAVE_FAMILY:
        SLAVE_FAMILY.assign(TextAfter(line, '='));
        break;
      case kw::MIN_SLAVE_INTERVALL:
        Number(value, MIN_SLAVE_INTERVALL);
        break;
      case kw::GSD_REVISION:
        Number(value, revision);
        break;
      case kw::SLOT_NUMBER:
        Number(value, SLOT_NUMBER);
        break;
      case kw::MODULAR_STATION:
        Number(value, MODULAR_STATION);
        if (MODULAR_STATION == 0) {
          MAX_MODULE = 1;
          MODUL_OFFSET = 0;
        }
        break;
      case kw::MAX_MODULE:
        Number(value, MAX_MODULE);
        break;
      case kw::MAX_INPUT_LEN:
        Number(value, MAX_INPUT_LEN);
        break;
      case kw::MAX_OUTPUT_LEN:
        Number(value, MAX_OUTPUT_LEN);
        break;
      case kw::MAX_DATA_LEN:
        Number(value, MAX_DATA_LEN);
        break;
      case kw::MODUL_OFFSET:
        Number(value, MODUL_OFFSET);
        break;
      case kw::BITMAP_DEVICE:
        BITMAP_DEVICE.assign(QuotedText(line));
        break;
      case kw::FAIL_SAFE:
        if (line.find('q') == std::string::npos) Number(value, FAIL_SAFE);
        break;
      case kw::DPV1_DATA_TYPES:
        Number(value, DPV1_DATA_TYPES);
        break;
      case kw::FREEZE_MODE_SUPP:
      case kw::SYNC_MODE_SUPP: {
        int32_t v = 0;
        Number(value, v);
        const uint8_t flag = k == kw::FREEZE_MODE_SUPP ? kFreezeModeFlag : kSyncModeFlag;
        ModeFlags = v == 1 ? static_cast<uint8_t>(ModeFlags | flag) : static_cast<uint8_t>(ModeFlags & ~flag);
        break;
      }
      case kw::USER_PRM_DATA_LEN: {
        int32_t v = userPrmLen;
        Number(value, v);
        if (v < 0) break;  // a negative length is refused
        userPrmLen = v;
        GlobalModule.m_ExtUserPrmData.resize(static_cast<size_t>(std::min(v, kMaxUserPrmBytes)), 0);
        break;
      }
      case kw::USER_PRM_DATA:
        // The structured form wins over the plain bytes, whatever the order.
        if (referenceSeen || constantSeen) {
          GlobalModule.m_ExtUserPrmData.clear();
          break;
        }
        if (userPrmLen != 0) {
          GlobalModule.m_ExtUserPrmData.resize(static_cast<size_t>(std::min(userPrmLen, kMaxUserPrmBytes)), 0);
        }
        WriteByteList(value, GlobalModule.m_ExtUserPrmData, 0);
        break;
      case kw::EXT_USER_PRM_DATA_CONST: {
        const int32_t offset = NumberAfter(line, '(');
        if (offset < 0) break;
        GlobalModule.m_ExtUserPrmData.clear();
        WriteByteList(TextAfter(line, '='), GlobalModule.m_ExtUserPrmDataConst, offset);
        constantSeen = true;
        break;
      }
      case kw::EXT_USER_PRM_DATA_REF: {
        ExtUserPrmDataValue ref;
        const ExtUserPrmData* def = nullptr;
        if (!ReadValueReference(*this, line, ref, def)) break;
        GlobalModule.ExtUserPrmDataObjectRef.push_back(ref);
        // A definition without a data type has no bytes to make room for.
        const size_t needed = def->DataSize() == 0
                                  ? 0
                                  : std::min<size_t>(static_cast<size_t>(ref.m_ExtUserPrmDataOffset) + def->DataSize(),
                                                     static_cast<size_t>(kMaxUserPrmBytes));
        if (GlobalModule.m_ExtUserPrmDataConst.size() < needed) GlobalModule.m_ExtUserPrmDataConst.resize(needed, 0);
        referenceSeen = true;
        break;
      }
      case kw::MODULE:
        ReadModuleBlock(line, file, keywords);
        break;
      case kw::EXTUSERPRMDATA:
        ReadExtUserPrmDataBlock(line, file, keywords);
        break;
      case kw::UNIT_DIAG_BIT:
        SetIndexedText(UnitDiagBitTexts, NumberAfter(line, '(', -1), kMaxDiagBits, QuotedText(line));
        break;
      case kw::CHANNEL_DIAG:
        SetIndexedText(ChannelDiagTexts, NumberAfter(line, '(', -1), kMaxDiagBits, QuotedText(line));
        break;
      case kw::UNIT_DIAG_AREA:
        ReadUnitDiagAreaBlock(line, file);
        break;
      case kw::PRMTEXT:
        ReadPrmTextBlock(line, file);
        break;
      case kw::ADRESSING_MODE:
        Number(value, ADRESSING_MODE);
        break;
      case kw::ADRESSING_FORMAT:
        Number(value, ADRESSING_FORMAT);
        break;
      case kw::ADRESSING_OFFSET_INP:
        Number(value, ADRESSING_OFFSET_INP);
        break;
      case kw::ADRESSING_OFFSET_OUTP:
        Number(value, ADRESSING_OFFSET_OUTP);
        break;
      case kw::DUAL_PORT_RAM_TYPE:
        Number(value, DUAL_PORT_RAM_TYPE);
        break;
      case kw::ADRESSING_SIZE_INP:
        Number(value, ADRESSING_SIZE_INP);
        break;
      case kw::ADRESSING_SIZE_OUTP:
        Number(value, ADRESSING_SIZE_OUTP);
        break;
      default:
        if (k >= kw::MAXTSDR_9_6 && k <= kw::MAXTSDR_12M) {
          Number(value, MaxTsdr[kMaxTsdrCode[static_cast<size_t>(k - kw::MAXTSDR_9_6)]]);
        } else if (k >= kw::SUPP_9_6 && k <= kw::SUPP_12M) {
          Number(value, rateSupport[static_cast<size_t>(k - kw::SUPP_9_6)]);
        }
        break;
    }
  }

  if (c1ReadWrite == 0 && c2ReadWrite != 0) DPV1_SLAVE = 0;
  GlobalModule.BuildFinalUserPrmData(*this, true);
  if (DPV1_SLAVE != 0 && userPrmLen == 0 && GlobalModule.m_ExtUserPrmDataConst.empty()) {
    GlobalModule.m_ExtUserPrmDataConst.assign(3, 0);
    GlobalModule.m_FinalUserPrmData.assign(3, 0);
  }
  MaxBaudRateIndex = 0;
  for (int32_t i = kKeywordRateCount - 1; i >= 0; --i) {
    if (rateSupport[static_cast<size_t>(i)] == 1) {
      MaxBaudRateIndex = static_cast<uint32_t>(i);
      break;
    }
  }
  PendingPath.clear();
}

void GsdLibraryEntry::ReadModuleBlock(const std::string& line, GsdTextFile& file, const GsdKeywordArrays& keywords) {
  ModuleRecord module;
  module.Name.assign(QuotedText(line));
  std::string_view cfg;
  const size_t open = line.find('"');
  const size_t close = open == std::string::npos ? std::string::npos : line.find('"', open + 1);
  if (close != std::string::npos) cfg = std::string_view(line).substr(close + 1);
  uint8_t b = 0;
  while (!cfg.empty() && ParseGsdByte(cfg, b)) module.CfgData.push_back(b);
  module.AnalyzeCfgData();

  std::string inner;
  for (;;) {
    const int32_t k = MatchGsdKeyword(inner, file, keywords.module);
    if (k < 0) break;
    switch (k) {
      case modkw::EXT_MODULE_PRM_DATA_LEN: {
        const int32_t len = NumberAfter(inner, '=', -1);
        if (len >= 0) module.m_ExtUserPrmDataConst.resize(static_cast<size_t>(std::min(len, kMaxUserPrmBytes)), 0);
        break;
      }
      case modkw::EXT_USER_PRM_DATA_CONST: {
        const int32_t offset = NumberAfter(inner, '(');
        if (offset >= 0) WriteByteList(TextAfter(inner, '='), module.m_ExtUserPrmDataConst, offset);
        break;
      }
      case modkw::EXT_USER_PRM_DATA_REF: {
        ExtUserPrmDataValue ref;
        const ExtUserPrmData* def = nullptr;
        if (ReadValueReference(*this, inner, ref, def)) module.ExtUserPrmDataObjectRef.push_back(ref);
        break;
      }
      default:
        break;
    }
    if (ContainsNoCase(inner, "ENDMODULE")) break;
  }
  module.BuildFinalUserPrmData(*this, true);
  Modules.push_back(std::move(module));
}

void GsdLibraryEntry::ReadExtUserPrmDataBlock(const std::string& line, GsdTextFile& file,
                                              const GsdKeywordArrays& keywords) {
  ExtUserPrmData record;
  int32_t reference = 0;
  std::string_view refText = TextAfter(line, '=');
  ParseGsdNumber(refText, reference);
  record.ReferenceNumber = static_cast<uint32_t>(reference);
  record.Name.assign(QuotedText(line));

  std::string inner;
  for (;;) {
    const int32_t k = MatchGsdKeyword(inner, file, keywords.dataType);
    if (k < 0) break;
    const std::string upper = UpperCopy(inner);
    std::string_view work = TrimLeft(TrimLeft(upper).substr(keywords.dataType[static_cast<size_t>(k)].size()));
    auto dropOne = [&work] {
      if (!work.empty()) work.remove_prefix(1);
    };
    bool common = false;
    switch (k) {
      case dtkw::BITAREA:
        dropOne();
        ParseGsdByte(work, record.FirstBit);
        ParseGsdByteMagnitude(work, record.LastBit);
        common = true;
        break;
      case dtkw::BIT:
        dropOne();
        ParseGsdByte(work, record.FirstBit);
        common = true;
        break;
      case dtkw::UNSIGNED8:
      case dtkw::UNSIGNED16:
      case dtkw::UNSIGNED32:
      case dtkw::SIGNED8:
      case dtkw::SIGNED16:
      case dtkw::SIGNED32:
        common = true;
        break;
      case dtkw::PRM_TEXT_REF:
        record.PrmTextRef = static_cast<uint32_t>(NumberAfter(inner, '=', static_cast<int32_t>(record.PrmTextRef)));
        record.ValueKind = kPrmValueTexts;
        break;
      default:
        break;
    }
    if (common) {
      record.DataType = static_cast<uint8_t>(k);
      ParseGsdNumber(work, record.Default);
      if (work.find(',') != std::string_view::npos) {
        record.ValueKind = kPrmValueList;
        int32_t v = 0;
        while (ParseGsdNumber(work, v)) record.AllowedValues.push_back(static_cast<uint32_t>(v));
      } else {
        record.ValueKind = kPrmValueRange;
        ParseGsdNumber(work, record.Minimum);
        work = TrimLeft(work);
        dropOne();
        ParseGsdNumber(work, record.Maximum);
      }
    }
    if (ContainsNoCase(inner, "ENDEXTUSERPRMDATA")) break;
  }
  AddExtUserPrmData(std::move(record));
}

void GsdLibraryEntry::ReadUnitDiagAreaBlock(const std::string& line, GsdTextFile& file) {
  UnitDiagArea area;
  area.FirstBit = NumberAfter(line, '=');
  area.LastBit = NumberAfter(line, '-');
  size_t slotsInUse = 0;
  for (const UnitDiagArea& a : UnitDiagAreas) slotsInUse += a.Texts.size();

  std::string inner;
  while (file.ReadGsdLine(inner)) {
    if (ContainsNoCase(inner, "UNIT_DIAG_AREA_END")) break;
    if (!ContainsNoCase(inner, "VALUE(")) continue;
    const int32_t n = NumberInParentheses(inner, -1);
    if (n < 0 || n >= kMaxDiagBits) continue;
    if (static_cast<size_t>(n) >= area.Texts.size() &&
        slotsInUse + static_cast<size_t>(n) + 1 > kMaxUnitDiagAreaSlots) {
      continue;
    }
    SetIndexedText(area.Texts, n, kMaxDiagBits, QuotedText(inner));
  }
  UnitDiagAreas.push_back(std::move(area));
}

void GsdLibraryEntry::ReadPrmTextBlock(const std::string& line, GsdTextFile& file) {
  PrmText block;
  block.ReferenceNumber = static_cast<uint32_t>(NumberAfter(line, '='));
  std::string inner;
  while (file.ReadGsdLine(inner)) {
    if (ContainsNoCase(inner, "ENDPRMTEXT")) break;
    if (!ContainsNoCase(inner, "TEXT(")) continue;
    block.Values.push_back(static_cast<uint16_t>(static_cast<uint32_t>(NumberInParentheses(inner, 0)) & 0xFFFF));
    block.Texts.emplace_back(QuotedText(inner));
  }
  PrmTexts.push_back(std::move(block));
}

}  // namespace pb
