// Reads the details of an installed GSD file once, when they are first needed:
// module definitions, user-parameter definitions, parameter texts, diagnosis
// texts, the slave's own parameter bytes and the supported baud rates. One
// walk over the parsed file with a handler per keyword or block.
#include <algorithm>
#include <array>

#include "gsd/GsdLibraryEntry.h"
#include "gsd/GsdParse.h"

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

// The text between the first "(" and the next ")"; nothing without a "(".
std::string_view TextInParentheses(std::string_view line, bool& found) {
  const size_t open = line.find('(');
  found = open != std::string_view::npos;
  if (!found) return {};
  std::string_view inner = line.substr(open + 1);
  const size_t close = inner.find(')');
  if (close != std::string_view::npos) inner = inner.substr(0, close);
  return inner;
}

// The number between the first "(" and the next ")".
int32_t NumberInParentheses(std::string_view line, int32_t fallback) {
  bool found = false;
  std::string_view inner = TextInParentheses(line, found);
  int32_t v = fallback;
  if (found) ParseGsdNumber(inner, v);
  return v;
}

// A structured-parameter reference line: offset after "(", reference after "=".
// Returns false for a reference the file does not define or an offset outside
// the parameter bytes: such a reference is skipped.
bool ReadValueReference(const GsdLibraryEntry& entry, std::string_view line, ExtUserPrmDataValue& value,
                        const ExtUserPrmData*& def) {
  value.m_ExtUserPrmDataOffset = NumberAfter(line, '(');
  value.m_ExtUserPrmDataRef = NumberAfter(line, '=');
  if (value.m_ExtUserPrmDataOffset < 0 || value.m_ExtUserPrmDataOffset >= kMaxUserPrmBytes) return false;
  def = entry.FindExtUserPrmData(static_cast<uint32_t>(value.m_ExtUserPrmDataRef));
  if (def == nullptr) return false;
  value.Value = def->DefaultValue();
  return true;
}

// What the walk keeps besides the entry's own values.
struct ReadContext {
  GsdLibraryEntry& e;
  GsdLineCursor& cursor;
  const GsdKeywordArrays& keywords;
  int32_t revision = 0;
  int32_t c1ReadWrite = 0;
  int32_t c2ReadWrite = 0;
  int32_t userPrmLen = 0;
  bool referenceSeen = false;
  bool constantSeen = false;
  std::array<uint8_t, kKeywordRateCount> rateSupport{};
  // The text values of the PrmText blocks (in file order, one after the other)
  // as 16-bit numbers: what a block keeps unless a 32-bit parameter uses it
  // (see FinishRead).
  std::vector<uint16_t> shortTextValues{};
  std::vector<size_t> shortTextValuesEnd{};  // of each block in shortTextValues
  // Lists of a block are gathered here and copied into the record once, at
  // their final size, rather than grown in the record item by item.
  std::vector<uint8_t> bytes{};
  std::vector<ExtUserPrmDataValue> references{};
  std::vector<const ExtUserPrmData*> definitions{};  // of `references`, looked up once
  std::vector<uint32_t> values{};
  std::vector<std::string> texts{};
};

// `line` is the keyword's line, `value` the text after its "=".
using ReadHandler = void (*)(ReadContext&, int32_t k, std::string_view line, std::string_view value);

template <auto Field>
void EntryNumber(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  Number(value, c.e.*Field);
}
template <auto Field>
void ContextNumber(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  Number(value, c.*Field);
}

void VendorName(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  c.e.VENDOR_NAME.assign(QuotedText(line));
}

void ModelName(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  c.e.MODEL_NAME.assign(Trim(QuotedText(line)));
}

void SlaveFamily(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  c.e.SLAVE_FAMILY.assign(TextAfter(line, '='));
}

void BitmapDevice(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  c.e.BITMAP_DEVICE.assign(QuotedText(line));
}

void Dpv1Slave(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  if (c.revision >= 3) Number(value, c.e.DPV1_SLAVE);
}

void ModularStation(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  Number(value, c.e.MODULAR_STATION);
  if (c.e.MODULAR_STATION == 0) {
    c.e.MAX_MODULE = 1;
    c.e.MODUL_OFFSET = 0;
  }
}

void FailSafe(ReadContext& c, int32_t, std::string_view line, std::string_view value) {
  if (line.find('q') == std::string_view::npos) Number(value, c.e.FAIL_SAFE);
}

void ModeFlag(ReadContext& c, int32_t k, std::string_view, std::string_view value) {
  int32_t v = 0;
  Number(value, v);
  const uint8_t flag = k == kw::FREEZE_MODE_SUPP ? kFreezeModeFlag : kSyncModeFlag;
  c.e.ModeFlags = v == 1 ? static_cast<uint8_t>(c.e.ModeFlags | flag) : static_cast<uint8_t>(c.e.ModeFlags & ~flag);
}

void MaxTsdr(ReadContext& c, int32_t k, std::string_view, std::string_view value) {
  Number(value, c.e.MaxTsdr[kMaxTsdrCode[static_cast<size_t>(k - kw::MAXTSDR_9_6)]]);
}

void RateSupport(ReadContext& c, int32_t k, std::string_view, std::string_view value) {
  Number(value, c.rateSupport[static_cast<size_t>(k - kw::SUPP_9_6)]);
}

void UserPrmDataLen(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  int32_t v = c.userPrmLen;
  Number(value, v);
  if (v < 0) return;  // a negative length is refused
  c.userPrmLen = v;
  c.e.GlobalModule.m_ExtUserPrmData.resize(static_cast<size_t>(std::min(v, kMaxUserPrmBytes)), 0);
}

void UserPrmData(ReadContext& c, int32_t, std::string_view, std::string_view value) {
  std::vector<uint8_t>& bytes = c.e.GlobalModule.m_ExtUserPrmData;
  // The structured form wins over the plain bytes, whatever the order.
  if (c.referenceSeen || c.constantSeen) {
    bytes.clear();
    return;
  }
  if (c.userPrmLen != 0) bytes.resize(static_cast<size_t>(std::min(c.userPrmLen, kMaxUserPrmBytes)), 0);
  WriteByteList(value, bytes, 0);
}

void ExtUserPrmDataConst(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  const int32_t offset = NumberAfter(line, '(');
  if (offset < 0) return;
  c.e.GlobalModule.m_ExtUserPrmData.clear();
  WriteByteList(TextAfter(line, '='), c.e.GlobalModule.m_ExtUserPrmDataConst, offset);
  c.constantSeen = true;
}

void ExtUserPrmDataRef(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  ExtUserPrmDataValue ref;
  const ExtUserPrmData* def = nullptr;
  if (!ReadValueReference(c.e, line, ref, def)) return;
  ModuleRecord& global = c.e.GlobalModule;
  global.ExtUserPrmDataObjectRef.push_back(ref);
  // A definition without a data type has no bytes to make room for.
  const size_t needed = def->DataSize() == 0
                            ? 0
                            : std::min<size_t>(static_cast<size_t>(ref.m_ExtUserPrmDataOffset) + def->DataSize(),
                                               static_cast<size_t>(kMaxUserPrmBytes));
  if (global.m_ExtUserPrmDataConst.size() < needed) global.m_ExtUserPrmDataConst.resize(needed, 0);
  c.referenceSeen = true;
}

void UnitDiagBit(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  SetIndexedText(c.e.UnitDiagBitTexts, NumberAfter(line, '(', -1), kMaxDiagBits, QuotedText(line));
}

void ChannelDiag(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  SetIndexedText(c.e.ChannelDiagTexts, NumberAfter(line, '(', -1), kMaxDiagBits, QuotedText(line));
}

// A MODULE block: name and configuration bytes on its first line, then its
// parameter keywords up to the line that ends it.
void ModuleBlock(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  ModuleRecord module;
  module.Name.assign(QuotedText(line));
  std::string_view cfg;
  const size_t open = line.find('"');
  const size_t close = open == std::string_view::npos ? std::string_view::npos : line.find('"', open + 1);
  if (close != std::string_view::npos) cfg = line.substr(close + 1);
  uint8_t b = 0;
  c.bytes.clear();
  while (!cfg.empty() && ParseGsdByte(cfg, b)) c.bytes.push_back(b);
  module.CfgData.assign(c.bytes.begin(), c.bytes.end());
  module.AnalyzeCfgData();
  c.references.clear();
  c.definitions.clear();

  std::string_view inner;
  for (;;) {
    const int32_t k = c.cursor.NextKeyword(c.keywords.module, inner);
    if (k < 0) break;
    if (k == modkw::EXT_MODULE_PRM_DATA_LEN) {
      const int32_t len = NumberAfter(inner, '=', -1);
      if (len >= 0) module.m_ExtUserPrmDataConst.resize(static_cast<size_t>(std::min(len, kMaxUserPrmBytes)), 0);
    } else if (k == modkw::EXT_USER_PRM_DATA_CONST) {
      const int32_t offset = NumberAfter(inner, '(');
      if (offset >= 0) WriteByteList(TextAfter(inner, '='), module.m_ExtUserPrmDataConst, offset);
    } else if (k == modkw::EXT_USER_PRM_DATA_REF) {
      ExtUserPrmDataValue ref;
      const ExtUserPrmData* def = nullptr;
      if (ReadValueReference(c.e, inner, ref, def)) {
        c.references.push_back(ref);
        c.definitions.push_back(def);
      }
    }
    if (ContainsNoCase(inner, "ENDMODULE")) break;
  }
  module.ExtUserPrmDataObjectRef.assign(c.references.begin(), c.references.end());
  // No definitions are added inside a module block: those looked up stay valid.
  module.BuildFinalUserPrmData(c.definitions.data(), true);
  c.e.Modules.push_back(std::move(module));
}

// One data-type line of an ExtUserPrmData block: the type, its bits, the
// default and the allowed values (a list, or a range "min-max").
void ReadDataTypeLine(ExtUserPrmData& record, int32_t k, std::string_view work, std::vector<uint32_t>& allowed) {
  auto dropOne = [&work] {
    if (!work.empty()) work.remove_prefix(1);
  };
  if (k == dtkw::BITAREA) {
    dropOne();
    ParseGsdByte(work, record.FirstBit);
    ParseGsdByteMagnitude(work, record.LastBit);
  } else if (k == dtkw::BIT) {
    dropOne();
    ParseGsdByte(work, record.FirstBit);
  }
  record.DataType = static_cast<uint8_t>(k);
  const bool signedType = record.SignedType();
  ParseGsdValue(work, signedType, record.Default);
  if (work.find(',') != std::string_view::npos) {
    record.ValueKind = kPrmValueList;
    int64_t v = 0;
    allowed.clear();
    while (ParseGsdValue(work, signedType, v)) allowed.push_back(static_cast<uint32_t>(v));
    record.AllowedValues.insert(record.AllowedValues.end(), allowed.begin(), allowed.end());
  } else {
    record.ValueKind = kPrmValueRange;
    ParseGsdValue(work, signedType, record.Minimum);
    work = TrimLeft(work);
    dropOne();
    ParseGsdValue(work, signedType, record.Maximum);
  }
}

void ExtUserPrmDataBlock(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  ExtUserPrmData record;
  int32_t reference = 0;
  std::string_view refText = TextAfter(line, '=');
  ParseGsdNumber(refText, reference);
  record.ReferenceNumber = static_cast<uint32_t>(reference);
  record.Name.assign(QuotedText(line));

  const KeywordArray& types = c.keywords.dataType;
  std::string_view inner;
  for (;;) {
    const int32_t k = c.cursor.NextKeyword(types, inner);
    if (k < 0) break;
    if (k <= dtkw::SIGNED32) {
      // The numbers read alike in either letter case: no upper-case copy is needed.
      ReadDataTypeLine(record, k, TrimLeft(inner.substr(types[static_cast<size_t>(k)].size())), c.values);
    } else if (k == dtkw::PRM_TEXT_REF) {
      record.PrmTextRef = static_cast<uint32_t>(NumberAfter(inner, '=', static_cast<int32_t>(record.PrmTextRef)));
      record.ValueKind = kPrmValueTexts;
    }
    if (ContainsNoCase(inner, "ENDEXTUSERPRMDATA")) break;
  }
  c.e.AddExtUserPrmData(std::move(record));
}

void UnitDiagAreaBlock(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  UnitDiagArea area;
  area.FirstBit = NumberAfter(line, '=');
  area.LastBit = NumberAfter(line, '-');
  size_t slotsInUse = 0;
  for (const UnitDiagArea& a : c.e.UnitDiagAreas) slotsInUse += a.Texts.size();

  std::string_view inner;
  while (c.cursor.NextLine(inner)) {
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
  c.e.UnitDiagAreas.push_back(std::move(area));
}

// The value of a parameter text line, "Text(value)", read once: as a 32-bit
// pattern (as a list's allowed values are read: the text block does not know
// the type of the parameters that use it, and negative values stand for their
// bit pattern) and as the 16-bit number a block keeps unless a 32-bit
// parameter uses it.
void TextValues(std::string_view line, uint32_t& wide, uint16_t& narrow) {
  bool found = false;
  std::string_view inner = TextInParentheses(line, found);
  int32_t number = 0;
  int64_t value = 0;
  if (found) ParseGsdNumberAndValue(inner, number, value);
  wide = static_cast<uint32_t>(value);
  narrow = static_cast<uint16_t>(static_cast<uint32_t>(number) & 0xFFFF);
}

void PrmTextBlock(ReadContext& c, int32_t, std::string_view line, std::string_view) {
  PrmText block;
  block.ReferenceNumber = static_cast<uint32_t>(NumberAfter(line, '='));
  c.values.clear();
  size_t count = 0;
  std::string_view inner;
  while (c.cursor.NextLine(inner)) {
    if (ContainsNoCase(inner, "ENDPRMTEXT")) break;
    if (!ContainsNoCase(inner, "TEXT(")) continue;
    uint32_t wide = 0;
    uint16_t narrow = 0;
    TextValues(inner, wide, narrow);
    c.values.push_back(wide);
    c.shortTextValues.push_back(narrow);
    if (count == c.texts.size()) c.texts.emplace_back();
    c.texts[count++].assign(QuotedText(inner));
  }
  block.Values.assign(c.values.begin(), c.values.end());
  block.Texts.assign(c.texts.begin(), c.texts.begin() + static_cast<std::ptrdiff_t>(count));
  c.e.PrmTexts.push_back(std::move(block));
  c.shortTextValuesEnd.push_back(c.shortTextValues.size());
}

const std::array<ReadHandler, kw::COUNT>& ReadHandlers() {
  static const std::array<ReadHandler, kw::COUNT> table = [] {
    using E = GsdLibraryEntry;
    using C = ReadContext;
    std::array<ReadHandler, kw::COUNT> t{};
    t[kw::VENDOR_NAME] = &VendorName;
    t[kw::MODEL_NAME] = &ModelName;
    t[kw::DIAG_UPDATE_DELAY] = &EntryNumber<&E::DIAG_UPDATE_DELAY>;
    t[kw::DPV1_SLAVE] = &Dpv1Slave;
    t[kw::C1_READ_WRITE_SUPP] = &ContextNumber<&C::c1ReadWrite>;
    t[kw::C2_READ_WRITE_SUPP] = &ContextNumber<&C::c2ReadWrite>;
    t[kw::EXTRA_ALARM_SAP_SUPP] = &EntryNumber<&E::EXTRA_ALARM_SAP_SUPP>;
    t[kw::ALARM_SEQUENCE_MODE_COUNT] = &EntryNumber<&E::ALARM_SEQUENCE_MODE_COUNT>;
    t[kw::ALARM_TYPE_MODE_SUPP] = &EntryNumber<&E::ALARM_TYPE_MODE_SUPP>;
    t[kw::DIAGNOSTIC_ALARM_REQUIRED] = &EntryNumber<&E::DIAGNOSTIC_ALARM_REQUIRED>;
    t[kw::PROCESS_ALARM_REQUIRED] = &EntryNumber<&E::PROCESS_ALARM_REQUIRED>;
    t[kw::PULL_PLUG_ALARM_REQUIRED] = &EntryNumber<&E::PULL_PLUG_ALARM_REQUIRED>;
    t[kw::STATUS_ALARM_REQUIRED] = &EntryNumber<&E::STATUS_ALARM_REQUIRED>;
    t[kw::UPDATE_ALARM_REQUIRED] = &EntryNumber<&E::UPDATE_ALARM_REQUIRED>;
    t[kw::MANUFACTURER_SPECIFIC_ALARM_REQUIRED] = &EntryNumber<&E::MANUFACTURER_SPECIFIC_ALARM_REQUIRED>;
    t[kw::SET_SLAVE_ADD_SUPP] = &EntryNumber<&E::SET_SLAVE_ADD_SUPP>;
    t[kw::MASTER_DPV1_ALARM_SUPP] = &EntryNumber<&E::MASTER_DPV1_ALARM_SUPP>;
    t[kw::MASTER_DIAGNOSTIC_ALARM_SUPP] = &EntryNumber<&E::MASTER_DIAGNOSTIC_ALARM_SUPP>;
    t[kw::MASTER_PROCESS_ALARM_SUPP] = &EntryNumber<&E::MASTER_PROCESS_ALARM_SUPP>;
    t[kw::MASTER_PULL_PLUG_ALARM_SUPP] = &EntryNumber<&E::MASTER_PULL_PLUG_ALARM_SUPP>;
    t[kw::MASTER_STATUS_ALARM_SUPP] = &EntryNumber<&E::MASTER_STATUS_ALARM_SUPP>;
    t[kw::MASTER_UPDATE_ALARM_SUPP] = &EntryNumber<&E::MASTER_UPDATE_ALARM_SUPP>;
    t[kw::MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP] = &EntryNumber<&E::MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP>;
    t[kw::MASTER_EXTRA_ALARM_SAP_SUPP] = &EntryNumber<&E::MASTER_EXTRA_ALARM_SAP_SUPP>;
    t[kw::MASTER_ALARM_SEQUENCE_MODE] = &EntryNumber<&E::MASTER_ALARM_SEQUENCE_MODE>;
    t[kw::MASTER_ALARM_TYPE_MODE_SUPP] = &EntryNumber<&E::MASTER_ALARM_TYPE_MODE_SUPP>;
    t[kw::SLAVE_FAMILY] = &SlaveFamily;
    t[kw::MIN_SLAVE_INTERVALL] = &EntryNumber<&E::MIN_SLAVE_INTERVALL>;
    t[kw::GSD_REVISION] = &ContextNumber<&C::revision>;
    t[kw::SLOT_NUMBER] = &EntryNumber<&E::SLOT_NUMBER>;
    t[kw::MODULAR_STATION] = &ModularStation;
    t[kw::MAX_MODULE] = &EntryNumber<&E::MAX_MODULE>;
    t[kw::MAX_INPUT_LEN] = &EntryNumber<&E::MAX_INPUT_LEN>;
    t[kw::MAX_OUTPUT_LEN] = &EntryNumber<&E::MAX_OUTPUT_LEN>;
    t[kw::MAX_DATA_LEN] = &EntryNumber<&E::MAX_DATA_LEN>;
    t[kw::MODUL_OFFSET] = &EntryNumber<&E::MODUL_OFFSET>;
    t[kw::BITMAP_DEVICE] = &BitmapDevice;
    t[kw::FAIL_SAFE] = &FailSafe;
    t[kw::DPV1_DATA_TYPES] = &EntryNumber<&E::DPV1_DATA_TYPES>;
    t[kw::FREEZE_MODE_SUPP] = &ModeFlag;
    t[kw::SYNC_MODE_SUPP] = &ModeFlag;
    t[kw::USER_PRM_DATA_LEN] = &UserPrmDataLen;
    t[kw::USER_PRM_DATA] = &UserPrmData;
    t[kw::EXT_USER_PRM_DATA_CONST] = &ExtUserPrmDataConst;
    t[kw::EXT_USER_PRM_DATA_REF] = &ExtUserPrmDataRef;
    t[kw::MODULE] = &ModuleBlock;
    t[kw::EXTUSERPRMDATA] = &ExtUserPrmDataBlock;
    t[kw::UNIT_DIAG_BIT] = &UnitDiagBit;
    t[kw::CHANNEL_DIAG] = &ChannelDiag;
    t[kw::UNIT_DIAG_AREA] = &UnitDiagAreaBlock;
    t[kw::PRMTEXT] = &PrmTextBlock;
    t[kw::ADRESSING_MODE] = &EntryNumber<&E::ADRESSING_MODE>;
    t[kw::ADRESSING_FORMAT] = &EntryNumber<&E::ADRESSING_FORMAT>;
    t[kw::ADRESSING_OFFSET_INP] = &EntryNumber<&E::ADRESSING_OFFSET_INP>;
    t[kw::ADRESSING_OFFSET_OUTP] = &EntryNumber<&E::ADRESSING_OFFSET_OUTP>;
    t[kw::DUAL_PORT_RAM_TYPE] = &EntryNumber<&E::DUAL_PORT_RAM_TYPE>;
    t[kw::ADRESSING_SIZE_INP] = &EntryNumber<&E::ADRESSING_SIZE_INP>;
    t[kw::ADRESSING_SIZE_OUTP] = &EntryNumber<&E::ADRESSING_SIZE_OUTP>;
    for (int32_t k = kw::MAXTSDR_9_6; k <= kw::MAXTSDR_12M; ++k) t[static_cast<size_t>(k)] = &MaxTsdr;
    for (int32_t k = kw::SUPP_9_6; k <= kw::SUPP_12M; ++k) t[static_cast<size_t>(k)] = &RateSupport;
    return t;
  }();
  return table;
}

// Text values are 16-bit numbers (a larger value wraps), except in a block a
// 32-bit parameter uses: there they keep the whole 32-bit range, so that an
// UNSIGNED32 value of 2^31 and more finds its text.
void SizeTextValues(ReadContext& c) {
  GsdLibraryEntry& e = c.e;
  std::vector<uint32_t> wideBlocks;
  for (const ExtUserPrmData& d : e.ExtUserPrmDatas) {
    if (d.ValueKind == kPrmValueTexts && d.DataSize() == 4) wideBlocks.push_back(d.PrmTextRef);
  }
  for (size_t i = 0; i < e.PrmTexts.size() && i < c.shortTextValuesEnd.size(); ++i) {
    PrmText& block = e.PrmTexts[i];
    if (std::find(wideBlocks.begin(), wideBlocks.end(), block.ReferenceNumber) != wideBlocks.end()) continue;
    const auto first =
        c.shortTextValues.begin() + static_cast<std::ptrdiff_t>(i == 0 ? 0 : c.shortTextValuesEnd[i - 1]);
    const auto last = c.shortTextValues.begin() + static_cast<std::ptrdiff_t>(c.shortTextValuesEnd[i]);
    block.Values.assign(first, last);
  }
}

// What the whole file decides: DP-V1 without class 1 services, the final
// parameter bytes, the width of text values and the supported baud rates.
void FinishRead(ReadContext& c) {
  GsdLibraryEntry& e = c.e;
  SizeTextValues(c);
  if (c.c1ReadWrite == 0 && c.c2ReadWrite != 0) e.DPV1_SLAVE = 0;
  e.GlobalModule.BuildFinalUserPrmData(e, true);
  if (e.DPV1_SLAVE != 0 && c.userPrmLen == 0 && e.GlobalModule.m_ExtUserPrmDataConst.empty()) {
    e.GlobalModule.m_ExtUserPrmDataConst.assign(3, 0);
    e.GlobalModule.m_FinalUserPrmData.assign(3, 0);
  }
  e.MaxBaudRateIndex = 0;
  e.SupportedRates = 0;
  for (int32_t i = kKeywordRateCount - 1; i >= 0; --i) {
    if (c.rateSupport[static_cast<size_t>(i)] != 1) continue;
    if (e.SupportedRates == 0) e.MaxBaudRateIndex = static_cast<uint32_t>(i);
    e.SupportedRates = static_cast<uint16_t>(e.SupportedRates | (1u << i));
  }
  // A file that names no rate is taken for 9.6 kbit/s, as its highest rate says.
  if (e.SupportedRates == 0) e.SupportedRates = 1;
}

}  // namespace

void GsdLibraryEntry::ReadGsdFile(const GsdKeywordArrays& keywords) {
  if (PendingPath.empty()) return;
  GsdTextFile file;
  // The file may have gone since it was installed: the entry then keeps its
  // installed values, and a later call tries again.
  if (!file.Open(PendingPath)) return;
  ReadGsdFile(ParsedGsd(file, keywords.main), keywords);
}

void GsdLibraryEntry::ReadGsdFile(const ParsedGsd& parsed, const GsdKeywordArrays& keywords) {
  if (PendingPath.empty()) return;
  ModeFlags = 0;
  // The blocks are counted first: growing the lists block by block would move
  // every module and definition read so far, over and over in large files.
  size_t modules = 0, definitions = 0, texts = 0;
  for (size_t i = 0; i < parsed.LineCount(); ++i) {
    switch (parsed.MainKeyword(i)) {
      case kw::MODULE:
        ++modules;
        break;
      case kw::EXTUSERPRMDATA:
        ++definitions;
        break;
      case kw::PRMTEXT:
        ++texts;
        break;
      default:
        break;
    }
  }
  Modules.reserve(Modules.size() + modules);
  ReserveExtUserPrmData(ExtUserPrmDatas.size() + definitions);
  PrmTexts.reserve(PrmTexts.size() + texts);
  GsdLineCursor cursor(parsed);
  ReadContext c{*this, cursor, keywords};
  c.shortTextValuesEnd.reserve(texts);
  const auto& handlers = ReadHandlers();
  std::string_view line;
  for (;;) {
    const int32_t k = cursor.NextMainKeyword(line);
    if (k < 0) break;
    const ReadHandler handler = handlers[static_cast<size_t>(k)];
    if (k == 0 || handler == nullptr) continue;
    std::string_view value = TrimLeft(line.substr(keywords.main[static_cast<size_t>(k)].size()));
    handler(c, k, line, TrimLeft(TextAfter(value, '=')));
  }
  FinishRead(c);
  PendingPath.clear();
}

}  // namespace pb
