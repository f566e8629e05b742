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

void KeywordArray::Assign(std::span<const std::string_view> table) {
  Clear();
  for (std::string_view word : table) words_.emplace_back(word);
  // The key is as long as the shortest keyword, so that every keyword has one;
  // an empty keyword matches no line.
  size_t shortest = 8;
  for (const std::string& word : words_)
    if (!word.empty()) shortest = std::min(shortest, word.size());
  keyLength_ = static_cast<uint32_t>(shortest);
  keyMask_ = gsdscan::ByteMask(shortest);
  entries_.push_back({});
  // Keywords with the same key share an entry; in it they stay in table order.
  std::vector<size_t> entryOf(words_.size(), 0);
  for (size_t i = 0; i < words_.size(); ++i) {
    if (words_[i].empty()) continue;
    const std::string word = UpperCopy(words_[i]);
    const uint64_t key = (gsdscan::LoadPartial(word.data(), keyLength_) | kFold) & keyMask_;
    size_t e = 1;
    while (e < entries_.size() && entries_[e].key != key) ++e;
    if (e == entries_.size()) entries_.push_back({key, 0, 0, 0});
    ++entries_[e].end;  // a count until the lists are laid out below
    entryOf[i] = e;
  }
  size_t listed = 0;
  for (size_t e = 1; e < entries_.size(); ++e) {
    const size_t count = entries_[e].end;
    entries_[e].begin = entries_[e].end = static_cast<uint16_t>(listed);
    listed += count;
  }
  candidates_.resize(listed);
  for (size_t i = 0; i < words_.size(); ++i) {
    if (entryOf[i] == 0) continue;
    const std::string word = UpperCopy(words_[i]);
    Candidate& candidate = candidates_[entries_[entryOf[i]].end++];
    candidate.length = static_cast<uint32_t>(word.size());
    candidate.index = static_cast<int32_t>(i);
    candidate.rest = static_cast<uint32_t>(words8_.size());
    if (word.size() <= 8) {
      candidate.first = gsdscan::LoadPartial(word.data(), word.size());
      candidate.second = gsdscan::ByteMask(word.size());
    } else {
      candidate.first = gsdscan::Load8(word.data() + word.size() - 8);
      candidate.second = gsdscan::Load8(word.data());
      for (size_t k = 8; k + 8 < word.size(); k += 8) words8_.push_back(gsdscan::Load8(word.data() + k));
    }
  }
  // The hash: a multiplier under which no two keys share a slot where one of
  // a few does, else the one with the fewest shared.
  const size_t keys = entries_.size() - 1;
  uint32_t bits = 6;
  while ((size_t{1} << bits) < keys * 8) ++bits;
  shift_ = 64 - bits;
  std::vector<uint16_t> slots;
  size_t fewestShared = SIZE_MAX;
  uint64_t seed = 0x9E3779B97F4A7C15ull;
  for (int attempt = 0; attempt < 64 && fewestShared > 0; ++attempt) {
    // splitmix64
    uint64_t z = (seed += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    const uint64_t multiplier = (z ^ (z >> 31)) | 1;
    slots.assign(size_t{1} << bits, 0);
    size_t shared = 0;
    for (size_t e = 1; e < entries_.size(); ++e)
      shared += slots[static_cast<size_t>((entries_[e].key * multiplier) >> shift_)]++ != 0;
    if (shared < fewestShared) {
      fewestShared = shared;
      multiplier_ = multiplier;
    }
  }
  slots_.assign(size_t{1} << bits, 0);
  for (size_t e = entries_.size() - 1; e >= 1; --e) {
    uint16_t& slot = slots_[Slot(entries_[e].key)];
    entries_[e].next = slot;
    slot = static_cast<uint16_t>(e);
  }
}

void KeywordArray::Relate(const KeywordArray& other) {
  auto isLetter = [](char ch) { return GsdUpper(ch) >= 'A' && GsdUpper(ch) <= 'Z'; };
  byOther_.assign(other.Size(), -1);
  for (size_t m = 0; m < other.Size(); ++m) {
    // A line starting with keyword X (a non-letter after it) starts with keyword
    // Y of this array when Y equals X; when one is a prefix of the other and the
    // character after the shorter is no letter, only the line itself can tell.
    const std::string x = UpperCopy(other[m]);
    int16_t known = -1;
    for (size_t j = 0; j < words_.size(); ++j) {
      const std::string y = UpperCopy(words_[j]);
      // The first keyword in table order that the line surely starts with wins.
      if (y == x) {
        known = static_cast<int16_t>(j);
        break;
      }
      const std::string& shorter = y.size() < x.size() ? y : x;
      const std::string& longer = y.size() < x.size() ? x : y;
      if (longer.compare(0, shorter.size(), shorter) == 0 && !isLetter(longer[shorter.size()])) {
        known = kMustRead;
        break;
      }
    }
    byOther_[m] = x.empty() ? kMustRead : known;
  }
}

void KeywordArray::Clear() {
  byOther_.clear();
  words_.clear();
  words8_.clear();
  candidates_.clear();
  entries_.clear();
  slots_.assign(2, 0);
  multiplier_ = 0;
  shift_ = 63;
  keyLength_ = 0;
  keyMask_ = 0;
}

int32_t KeywordArray::MatchShort(std::string_view line) const {
  if (line.size() < keyLength_) return -1;
  const uint64_t raw = gsdscan::LoadPartial(line.data(), line.size());
  const uint64_t key = (raw | kFold) & keyMask_;
  const size_t entry = slots_[Slot(key)];
  return entry == 0 ? -1 : MatchEntries(entry, key, raw, line);
}

int32_t KeywordArray::MatchEntries(size_t first, uint64_t key, uint64_t raw, std::string_view line) const {
  const size_t size = line.size();
  const char* text = line.data();
  for (size_t e = first; e != 0; e = entries_[e].next) {
    const Entry& entry = entries_[e];
    if (entry.key != key) continue;
    const uint64_t head = gsdscan::Upper(raw);
    for (size_t i = entry.begin; i < entry.end; ++i) {
      const Candidate& candidate = candidates_[i];
      const size_t length = candidate.length;
      if (size < length) continue;
      if (length <= 8) {
        if ((head & candidate.second) != candidate.first) continue;
      } else {
        // The last eight characters first: they tell apart most keywords that
        // begin alike. The line holds the whole keyword, so every load is of whole words.
        if (gsdscan::Upper(gsdscan::Load8(text + length - 8)) != candidate.first || head != candidate.second) continue;
        const uint64_t* word = words8_.data() + candidate.rest;  // empty while no keyword is longer than 16
        size_t k = 8;
        for (; k + 8 < length; k += 8, ++word)
          if (gsdscan::Upper(gsdscan::Load8(text + k)) != *word) break;
        if (k + 8 < length) continue;
      }
      if (size == length) return candidate.index;
      const char next = GsdUpper(text[length]);
      if (next < 'A' || next > 'Z') return candidate.index;
    }
    return -1;
  }
  return -1;
}

}  // namespace pb
