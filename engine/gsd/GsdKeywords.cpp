#include "gsd/GsdKeywords.h"

#include <algorithm>

#include "gsd/GsdText.h"

namespace pb {

const std::array<std::string_view, kw::COUNT> GsdKeywordTable = {
    "#PROFIBUS_DP",
    "VENDOR_NAME",
    "MODEL_NAME",
    "STATION_TYPE",
    "DIAG_UPDATE_DELAY",
    "DPV1_SLAVE",
    "C1_READ_WRITE_SUPP",
    "C1_READ_WRITE_REQUIRED",
    "C1_MAX_DATA_LEN",
    "C1_RESPONSE_TIMEOUT",
    "C2_READ_WRITE_SUPP",
    "C2_MAX_DATA_LEN",
    "C2_RESPONSE_TIMEOUT",
    "C2_READ_WRITE_REQUIRED",
    "C2_MAX_COUNT_CHANNELS",
    "MAX_INITIATE_PDU_LENGTH",
    "WD_BASE_1MS_SUPP",
    "DIAGNOSTIC_ALARM_SUPP",
    "PROCESS_ALARM_SUPP",
    "PULL_PLUG_ALARM_SUPP",
    "STATUS_ALARM_SUPP",
    "UPDATE_ALARM_SUPP",
    "MANUFACTURER_SPECIFIC_ALARM_SUPP",
    "EXTRA_ALARM_SAP_SUPP",
    "ALARM_SEQUENCE_MODE_COUNT",
    "ALARM_TYPE_MODE_SUPP",
    "DIAGNOSTIC_ALARM_REQUIRED",
    "PROCESS_ALARM_REQUIRED",
    "PULL_PLUG_ALARM_REQUIRED",
    "STATUS_ALARM_REQUIRED",
    "UPDATE_ALARM_REQUIRED",
    "MANUFACTURER_SPECIFIC_ALARM_REQUIRED",
    "EXTRA_ALARM_SAP_REQUIRED",
    "SET_SLAVE_ADD_SUPP",
    "CHECK_CFG_MODE",
    "MIN_POLL_TIMEOUT",
    "DPV1_MASTER",
    "DPV1_CONFORMANCE_CLASS",
    "C1_MASTER_READ_WRITE_SUPP",
    "MASTER_DPV1_ALARM_SUPP",
    "MASTER_DIAGNOSTIC_ALARM_SUPP",
    "MASTER_PROCESS_ALARM_SUPP",
    "MASTER_PULL_PLUG_ALARM_SUPP",
    "MASTER_STATUS_ALARM_SUPP",
    "MASTER_UPDATE_ALARM_SUPP",
    "MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP",
    "MASTER_EXTRA_ALARM_SAP_SUPP",
    "MASTER_ALARM_SEQUENCE_MODE",
    "MASTER_ALARM_TYPE_MODE_SUPP",
    "SLAVE_FAMILY",
    "MIN_SLAVE_INTERVALL",
    "IDENT_NUMBER",
    "GSD_REVISION",
    "SLOT_NUMBER",
    "MODULAR_STATION",
    "MAX_MODULE",
    "MAX_INPUT_LEN",
    "MAX_OUTPUT_LEN",
    "MAX_DATA_LEN",
    "MODUL_OFFSET",
    "BITMAP_DEVICE",
    "MAXTSDR_9.6",
    "MAXTSDR_19.2",
    "MAXTSDR_31.25",
    "MAXTSDR_45.45",
    "MAXTSDR_93.75",
    "MAXTSDR_187.5",
    "MAXTSDR_500",
    "MAXTSDR_1.5M",
    "MAXTSDR_3M",
    "MAXTSDR_6M",
    "MAXTSDR_12M",
    "FAIL_SAFE_REQUIRED",
    "FAIL_SAFE",
    "DPV1_DATA_TYPES",
    "FREEZE_MODE_SUPP",
    "SYNC_MODE_SUPP",
    "USER_PRM_DATA_LEN",
    "MAX_USER_PRM_DATA_LEN",
    "USER_PRM_DATA",
    "EXT_USER_PRM_DATA_CONST",
    "EXT_USER_PRM_DATA_REF",
    "MODULE",
    "ENDMODULE",
    "EXTUSERPRMDATA",
    "UNIT_DIAG_BIT",
    "CHANNEL_DIAG",
    "UNIT_DIAG_AREA",
    "UNIT_DIAG_AREA_END",
    "PRMTEXT",
    "ENDPRMTEXT",
    "MAX_DIAG_DATA_LEN",
    "ADRESSING_MODE",
    "ADRESSING_FORMAT",
    "ADRESSING_OFFSET_INP",
    "ADRESSING_OFFSET_OUTP",
    "DUAL_PORT_RAM_TYPE",
    "ADRESSING_SIZE_INP",
    "ADRESSING_SIZE_OUTP",
    "9.6_SUPP",
    "19.2_SUPP",
    "31.25_SUPP",
    "45.45_SUPP",
    "93.75_SUPP",
    "187.5_SUPP",
    "500_SUPP",
    "1.5M_SUPP",
    "3M_SUPP",
    "6M_SUPP",
    "12M_SUPP",
};

const std::array<std::string_view, modkw::COUNT> GsdModuleKeywordTable = {
    "EXT_MODULE_PRM_DATA_LEN", "EXT_USER_PRM_DATA_CONST", "EXT_USER_PRM_DATA_REF", "ENDMODULE"};

const std::array<std::string_view, dtkw::COUNT> GsdDataTypeTable = {
    "BITAREA", "BIT",      "UNSIGNED8", "UNSIGNED16",   "UNSIGNED32",
    "SIGNED8", "SIGNED16", "SIGNED32",  "PRM_TEXT_REF", "ENDEXTUSERPRMDATA"};

namespace {

// The characters keywords are made of; a keyword never runs past others.
bool IsKeywordChar(char upper) {
  return (upper >= 'A' && upper <= 'Z') || IsGsdDigit(upper) || upper == '_' || upper == '.' || upper == '#';
}

}  // namespace

void KeywordArray::Assign(std::span<const std::string_view> table) {
  Clear();
  size_t slotCount = 64;
  while (slotCount < table.size() * 4) slotCount *= 2;
  slots_.assign(slotCount, -1);
  for (std::string_view word : table) {
    const auto index = static_cast<int32_t>(words_.size());
    words_.emplace_back(word);
    uint32_t hash = kHashStart;
    for (char c : word) hash = HashStep(hash, GsdUpper(c));
    hashes_.push_back(hash);
    longest_ = std::max(longest_, word.size());
    if (word.empty()) continue;
    // A word the table holds twice keeps its first index.
    size_t slot = hash & (slots_.size() - 1);
    bool known = false;
    for (; slots_[slot] >= 0; slot = (slot + 1) & (slots_.size() - 1)) {
      if (words_[static_cast<size_t>(slots_[slot])] == word) {
        known = true;
        break;
      }
    }
    if (!known) slots_[slot] = index;
  }
}

void KeywordArray::Clear() {
  words_.clear();
  slots_.clear();
  hashes_.clear();
  longest_ = 0;
}

int32_t KeywordArray::Lookup(std::string_view line, size_t length, uint32_t hash) const {
  for (size_t slot = hash & (slots_.size() - 1); slots_[slot] >= 0; slot = (slot + 1) & (slots_.size() - 1)) {
    const auto index = static_cast<size_t>(slots_[slot]);
    if (hashes_[index] != hash) continue;
    const std::string& word = words_[index];
    if (word.size() != length) continue;
    size_t k = 0;
    while (k < length && GsdUpper(line[k]) == word[k]) ++k;
    if (k == length) return static_cast<int32_t>(index);
  }
  return -1;
}

int32_t KeywordArray::Match(std::string_view line) const {
  if (line.empty() || slots_.empty()) return -1;
  // A keyword may end wherever the next character is not a letter: at a digit,
  // "_", "." or "#" inside the leading word, or where that word ends.
  int32_t best = -1;
  auto consider = [&](size_t length, uint32_t hash) {
    const int32_t index = Lookup(line, length, hash);
    if (index >= 0 && (best < 0 || index < best)) best = index;
  };
  uint32_t hash = kHashStart;
  const size_t limit = std::min(line.size(), longest_);
  size_t p = 0;
  for (; p < limit; ++p) {
    const char c = GsdUpper(line[p]);
    if (p > 0 && (c < 'A' || c > 'Z')) consider(p, hash);
    if (!IsKeywordChar(c)) return best;
    hash = HashStep(hash, c);
  }
  // The leading word reaches the end of the line or the longest keyword.
  if (p == line.size() || GsdUpper(line[p]) < 'A' || GsdUpper(line[p]) > 'Z') consider(p, hash);
  return best;
}

}  // namespace pb
