// Queries on the current GSD: keyword values by property id, the module
// definitions, and the installed files of an ident number.
#include <array>
#include <cstdio>

#include "gsd/GsdEngine.h"
#include "gsd/GsdKeywords.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdText.h"
#include "pbcore.h"

namespace pb {

namespace {

constexpr const char* kEntryNotFound = "GSD entry not found";
// A property answer is at most this long, whatever room the caller gives.
constexpr size_t kMaxPropertyText = 8191;

// The highest supported baud rate, by keyword rate order.
constexpr std::array<const char*, kKeywordRateCount> kBaudRateTexts = {
    "9,6 kBit/sec", "19,2 kBit/sec", "31,25 kBit/sec", "45,45 kBit/sec", "93,75 kBit/sec", "187,5 kBit/sec",
    "500 kBit/sec", "1500 kBit/sec", "3000 kBit/sec",  "6000 kBit/sec",  "12000 kBit/sec"};

// The value is narrowed to a signed 32-bit number before printing, so an unsigned 4294967295 reads
// "-1".
std::string Dec(int64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%d", static_cast<int32_t>(v));
  return buf;
}

// A required alarm answers "2" whatever the supported value is; otherwise the stored supported
// value is given. Required 1 with supported 1 gives "2", required 0 with supported 1 gives "1".
std::string AlarmSupport(uint32_t required, uint32_t supported) {
  return required == 1 ? std::string("2") : Dec(static_cast<int32_t>(supported));
}

// Turns one property id into its text. An id without a case gives nullopt, which the caller
// reports as an error, while a name the file left out is still an answer, only an empty one.
std::optional<std::string> PropertyText(const GsdLibraryEntry& e, int32_t id) {
  auto u = [](uint32_t v) { return Dec(static_cast<int32_t>(v)); };
  switch (id) {
    case 0:
      return Dec(e.MIN_SLAVE_INTERVALL);
    case 1:
      return Dec(e.MAX_MODULE);
    case 2:
      return e.VENDOR_NAME;
    case 3:
      return e.MODEL_NAME;
    case 4:
      return e.SLAVE_FAMILY;
    case 5:
      return Dec(e.IDENT_NUMBER);
    case 6:
      return u(e.MODUL_OFFSET);
    case 7:
      return e.BITMAP_DEVICE;
    case 8:
      return Dec((e.ModeFlags & kFreezeModeFlag) ? 1 : 0);
    case 9:
      return Dec((e.ModeFlags & kSyncModeFlag) ? 1 : 0);
    case 10:
      return u(e.STATION_TYPE);
    case 11:
      return u(e.MODULAR_STATION);
    case 12:
      return u(e.DPV1_SLAVE);
    case 15:
      return u(e.C1_MAX_DATA_LEN);
    case 17:
      return u(e.C1_RESPONSE_TIMEOUT);
    case 23:
      return AlarmSupport(e.DIAGNOSTIC_ALARM_REQUIRED, e.DIAGNOSTIC_ALARM_SUPP);
    case 24:
      return AlarmSupport(e.PROCESS_ALARM_REQUIRED, e.PROCESS_ALARM_SUPP);
    case 25:
      return AlarmSupport(e.PULL_PLUG_ALARM_REQUIRED, e.PULL_PLUG_ALARM_SUPP);
    case 26:
      return AlarmSupport(e.STATUS_ALARM_REQUIRED, e.STATUS_ALARM_SUPP);
    case 27:
      return AlarmSupport(e.UPDATE_ALARM_REQUIRED, e.UPDATE_ALARM_SUPP);
    case 28:
      return AlarmSupport(e.MANUFACTURER_SPECIFIC_ALARM_REQUIRED, e.MANUFACTURER_SPECIFIC_ALARM_SUPP);
    case 29:
      return u(e.EXTRA_ALARM_SAP_SUPP);
    case 30:
      // The count is answered as the code CodeAlarmSequenceCount makes of it, not as the number
      // stored in the entry.
      return Dec(CodeAlarmSequenceCount(e.ALARM_SEQUENCE_MODE_COUNT));
    case 31:
      // Only a stored 1 counts as support; a stored 2, for example, answers "0".
      return std::string(e.ALARM_TYPE_MODE_SUPP == 1 ? "1" : "0");
    case 37:
      return u(e.SET_SLAVE_ADD_SUPP);
    case 38:
      return u(e.CHECK_CFG_MODE);
    case 39:
      return u(e.DIAG_UPDATE_DELAY);
    case 41:
      return u(e.DPV1_MASTER);
    case 42:
      return u(e.DPV1_CONFORMANCE_CLASS);
    case 43:
      return u(e.C1_MASTER_READ_WRITE_SUPP);
    case 44:
      return u(e.MASTER_DPV1_ALARM_SUPP);
    case 45:
      return u(e.MASTER_DIAGNOSTIC_ALARM_SUPP);
    case 46:
      return u(e.MASTER_PROCESS_ALARM_SUPP);
    case 47:
      return u(e.MASTER_PULL_PLUG_ALARM_SUPP);
    case 48:
      return u(e.MASTER_STATUS_ALARM_SUPP);
    case 49:
      return u(e.MASTER_UPDATE_ALARM_SUPP);
    case 50:
      return u(e.MASTER_MANUFACTURER_SPECIFIC_ALARM_SUPP);
    case 51:
      return u(e.MASTER_EXTRA_ALARM_SAP_SUPP);
    case 52:
      return u(e.MASTER_ALARM_SEQUENCE_MODE);
    case 53:
      return u(e.MASTER_ALARM_TYPE_MODE_SUPP);
    case 54:
      // The index is checked before the lookup, and one past the table falls back to the first
      // text. Index 10 gives "12000 kBit/sec", index 11 gives "9,6 kBit/sec".
      return std::string(kBaudRateTexts[e.MaxBaudRateIndex < kBaudRateTexts.size() ? e.MaxBaudRateIndex : 0]);
    default:
      return std::nullopt;
  }
}

}  // namespace

// Answers for the entry that CurrentGsdIndex selects, so a SearchGsdIdx call that finds the wanted
// device belongs before it. The error text is set only when there is no such entry; an unknown id
// returns the same code and leaves the error text alone.
GsdAnswer GetGsdProperty(GsdEngine& engine, int32_t id) {
  const GsdLibraryEntry* entry = ReadGsdEntry(engine, engine.gsd.CurrentGsdIndex);
  if (entry == nullptr) {
    engine.error.SetText(kEntryNotFound);
    return {PBCORE_ERR_GENERAL, std::nullopt};
  }
  std::optional<std::string> text = PropertyText(*entry, id);
  if (!text) return {PBCORE_ERR_GENERAL, std::nullopt};
  if (text->size() > kMaxPropertyText) text->resize(kMaxPropertyText);
  return {1, std::move(text)};
}

// Lists the installed files of an ident number, joined by "@", and makes one of them the current
// GSD. The result is the index of the last match: -1 for none, 0 for one file, 2 for three files
// such as "a@b@c". Without a match the current selection stays as it was.
GsdAnswer SearchGsdIdx(GsdEngine& engine, int32_t identNumber, std::string_view request) {
  GsdState& gsd = engine.gsd;
  std::string_view preferred;
  // A preferred file name counts only when the request starts with a double quote. It runs to the
  // next quote, or to the end of the request if there is none, and is cut to 511 characters.
  const bool hasPreferred = !request.empty() && request[0] == '"';
  if (hasPreferred) {
    preferred = request.substr(1);
    const size_t close = preferred.find('"');
    if (close != std::string_view::npos) preferred = preferred.substr(0, close);
    if (preferred.size() > 511) preferred = preferred.substr(0, 511);
  }
  const std::string wanted = UpperCopy(preferred);
  std::string answer;
  int32_t result = -1;
  for (size_t i = 0; i < gsd.GsdLibrary.size(); ++i) {
    const GsdLibraryEntry& entry = gsd.GsdLibrary[i];
    // An ident number outside 0 to 0xFFFF matches no entry, so the answer is then empty and the
    // result -1.
    if (identNumber < 0 || identNumber > 0xFFFF || entry.IDENT_NUMBER != identNumber) continue;
    if (result < 0) {
      answer = entry.FileName;
      // The first match is the default selection, which holds when no preferred name is given or
      // none of the later files bears it.
      gsd.CurrentGsdIndex = static_cast<int32_t>(i);
    } else {
      // Both names are compared as upper-case copies, so letter case does not matter. The first
      // match needs no such test, being selected already.
      if (hasPreferred && UpperCopy(entry.FileName) == wanted) gsd.CurrentGsdIndex = static_cast<int32_t>(i);
      answer += '@';
      answer += entry.FileName;
    }
    ++result;
  }
  return {result, std::move(answer)};
}

}  // namespace pb
