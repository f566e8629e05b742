/*
 * Turns a record read or write for one slave into a single mail to the master module, and the
 * reply into a result code and text. Dpv1Transfer checks its input, packs the request, then sends
 * and receives under the mail lock. A link error goes through LinkFailure, which closes the path;
 * a fault answer leaves the path open, and RefusalText puts it into words with the status and
 * error-byte decoders. ModuleInfoText sends no mail: it formats a copy of the control area taken
 * under the online mutex.
 */
#include "online/Dpv1.h"

#include <array>
#include <cstdio>
#include <optional>
#include <vector>

#include "model/Slaves.h"
#include "model/ValueChecks.h"
#include "online/Link.h"
#include "online/Logs.h"
#include "online/ModulePath.h"
#include "online/Monitor.h"
#include "online/OnlineEngine.h"
#include "online/ValueText.h"

namespace pb::online {

namespace {

struct CodeText {
  uint16_t code;
  const char* text;
};

// Codes 0x40 to 0x4E have no row because Dpv1StatusText answers them by range before it searches
// here. If a code were listed twice, the first row would win.
constexpr CodeText kStatusTexts[] = {
    {0x00, "Unknown meaning"},
    {0x03, "Internal memory allocation error"},
    {0x04, "Unknown opcode in confirmation"},
    {0x05, "Invalid parameter in request"},
    {0x07, "Slave not in Data Exchange"},
    {0x12, "Request already active"},
    {0x18, "Intern. DPMC module not correctly initialized"},
    {0x21, "Intern. DPMC instance don't exist"},
    {0x22, "Intern. DPMC instance has been stopped"},
    {0x23, "Intern. DPMC instance has been started"},
    {0x24, "Intern. DPMC instance has undefined state"},
    {0x2F, "Slave does not respond"},
    {0x31, "Active request terminated with timeout"},
    {0x34, "Invalid length in user request"},
    {0x35, "Negative indication from lower layer"},
    {0x36, "Message frame format error in response"},
    {0x37, "Request was recalled"},
    {0x38, "Request block not found"},
};

constexpr CodeText kVendors[] = {{0x0001, "Zephrin Automation"}, {0x0002, "OEM customer"}};
constexpr CodeText kFieldbusTypes[] = {
    {0x0001, "PROFIBUS DP"},
    {0x0005, "PROFIBUS DP-V1"},
    {0x0010, "InterBus"},
    {0x0015, "LonWorks"},
    {0x0020, "CANopen"},
    {0x0025, "DeviceNet"},
    {0x0035, "FIP I/O"},
    {0x0040, "ModBus Plus"},
    {0x0045, "Modbus RTU"},
    {0x0065, "ControlNet"},
    {0x0080, "Ethernet (Modbus/TCP)"},
    {0x0082, "Ethernet Modbus / TCP + IT"},
    {0x0083, "Ethernet IP + IT functionality"},
    {0x0090, "CC-Link"},
};
constexpr CodeText kModuleTypes[] = {
    {0x0001, "Reserved for Ferrix DT"},      {0x0002, "Reserved"}, {0x0101, "Ferrix-S"},
    {0x0102, "Ferrix-S with Drive Profile"}, {0x0201, "Ferrix-M"}, {0x0202, "Reserved"}};

// Scans from the front and compares exactly. A code without a row gives an empty string, which
// Dpv1StatusText replaces by a default text and ModuleInfoText passes on as it is.
template <size_t N>
std::string Lookup(const CodeText (&table)[N], uint16_t code) {
  for (const CodeText& row : table)
    if (row.code == code) return row.text;
  return {};
}

// The format must hold exactly one int conversion, as `value` is the sole argument. A result
// longer than 95 characters would be cut, not overflow the buffer.
std::string Format(const char* format, int value) {
  char buf[96];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

// Expects a nibble, 0 to 15, because the code indexes kFixed directly. Codes without a fixed text
// keep their number: 5 gives "Reserved error (5)" and 12 gives "User specific error (12)".
std::string ApplicationCode(int code) {
  static const char* const kFixed[] = {"Read Error", "Write Error", "Module failure"};
  if (code <= 2) return kFixed[code];
  if (code <= 7) return Format("Reserved error (%d)", code);
  if (code == 8) return "Version conflict";
  if (code == 9) return "Feature not supported";
  return Format("User specific error (%d)", code);
}

std::string AccessCode(int code) {
  static const char* const kFixed[] = {"invalid Index",     "Write Length Error", "invalid Slot",  "Type conflict",
                                       "invalid area",      "state conflict",     "access denied", "invalid range",
                                       "invalid parameter", "invalid type"};
  // The bound must stay equal to the last index of kFixed, here 9 for ten texts; 10 to 15 fall
  // through to the numbered text.
  if (code <= 9) return kFixed[code];
  return Format("User specific error (%d)", code);
}

std::string ResourceCode(int code) {
  static const char* const kFixed[] = {"read constrain conflict", "write constrain conflict", "resource busy",
                                       "resource unavailable"};
  if (code <= 3) return kFixed[code];
  if (code <= 7) return Format("Reserved error (%d)", code);
  return Format("User specific error (%d)", code);
}

// The refusal text of a fault answer of the fieldbus application.
std::string RefusalText(const MailboxMessage& answer) {
  // Word 7 of the answer selects the kind of refusal, and the detail sits in a different word for
  // each kind: word 5 for an error byte, word 6 for a status code.
  switch (answer.aiExtended[7]) {
    case 0x10:
      // The error byte is the high half of the word: 0xB200 gives 0xB2, which reads "Access error
      // : invalid Slot".
      return Dpv1ErrorText(static_cast<uint8_t>(answer.aiExtended[5] >> 8));
    case 0x11:
      return "Length out-of-range  ";
    case 0x12:
      return "Slave does not support DPV1";
    case 0xFE:
      return "Command not possible, module operates as class 2 master only";
    case 0x0A:
    case 0x0B: {
      char buf[160];
      std::snprintf(buf, sizeof buf, "R/W Error: %s (0x%04X)", Dpv1StatusText(answer.aiExtended[6]).c_str(),
                    answer.aiExtended[6]);
      return buf;
    }
    // An unlisted reason gives no text; the caller still reports the communication error.
    default:
      return {};
  }
}

// Common end of a failed send or receive. It closes the path, so the caller must still hold the
// mail lock, and a later transfer needs the path opened again. The request goes into the error
// report because there is no answer to describe.
Dpv1Result LinkFailure(OnlineEngine& engine, const char* line, uint32_t status, const MailboxMessage& request) {
  WriteCommLogLine(engine, line, status);
  ClosePath(engine);
  FormatMailError(engine, status, request);
  engine.error.SetLastLinkStatus(static_cast<int32_t>(status));
  return {PBCORE_ERR_COMMUNICATION, {}};
}

}  // namespace

// The two ranges are tested before the table. 0x4C gives "Profibus error for DPV1", 0x2F is found
// in the table, and 0x4F is in neither and gets the default.
std::string Dpv1StatusText(uint16_t code) {
  if (code >= 0x40 && code <= 0x4B) return "Refer to Profibus DP specification";
  if (code >= 0x4C && code <= 0x4E) return "Profibus error for DPV1";
  const std::string text = Lookup(kStatusTexts, code);
  return text.empty() ? "Unknown meaning" : text;
}

// Splits the byte into two nibbles, so the helpers get a code of at most 15. 0xA8 is class 10,
// code 8: "application error : Version conflict". 0xD3 is class 13, whose text names the class but
// not the code. Classes 0 to 9 share the last text.
std::string Dpv1ErrorText(uint8_t errorByte) {
  const int errorClass = errorByte >> 4;
  const int code = errorByte & 0x0F;
  switch (errorClass) {
    case 10:
      return "application error : " + ApplicationCode(code);
    case 11:
      return "Access error : " + AccessCode(code);
    case 12:
      return "resource error : " + ResourceCode(code);
    case 13:
    case 14:
    case 15:
      return Format("User specific error (ErrorClass = %d)", errorClass);
    default:
      return "Reserved error";
  }
}

// Nothing is sent until the checks have passed, and their order decides which error a caller sees:
// byte ranges, an empty write, the station, the open path, monitor mode, then unusable or overlong
// write data.
Dpv1Result Dpv1Transfer(OnlineEngine& engine, int32_t stationAddress, int32_t slot, int32_t index, int32_t length,
                        bool write, std::string_view data) {
  // Slot, index and length travel as one byte each: a number outside its byte
  // would reach another record, or ask for another length, than the one given.
  const std::array<std::pair<NumberField, int32_t>, 3> fields = {
      {{{"DP-V1 slot", 0, 0xFF}, slot}, {{"DP-V1 index", 0, 0xFF}, index}, {{"DP-V1 length", 0, 0xFF}, length}}};
  for (const auto& [field, value] : fields)
    if (const std::string why = OutsideRange(field, value); !why.empty()) {
      engine.error.SetText(why);
      return {PBCORE_ERR_GENERAL, {}};
    }
  // A write without a value (no text, or only separators and blanks) would
  // send zeros nobody asked for.
  std::optional<std::vector<uint8_t>> bytes;
  if (write) {
    // A text that cannot be parsed leaves `bytes` without a value. That is not reported here but
    // after the station and monitor checks.
    bytes = ParseValues(data, VTYPE_HEX);
    if (bytes && bytes->empty()) {
      engine.error.SetText("DP-V1 write: the text holds no value");
      return {PBCORE_ERR_GENERAL, {}};
    }
  }
  // A station that is not configured is refused rather than taken for the
  // slave that happened to be current; it is looked up, not made current.
  const SlaveRecord* slave = SlaveAtAddress(engine, engine.project.CurrentMaster + 1, stationAddress);
  if (slave == nullptr) return {PBCORE_ERR_NO_ELEMENT, {}};
  // The station's address names it on this master system's bus only, and the
  // monitor mode it needs is this master system's: with another's path open
  // the answer names that path (the gate keeps the mail off it in any case).
  if (const int32_t refused = RefuseOtherMastersPath(engine); refused < 0) return {refused, {}};
  MonitorState& monitor = engine.online.monitor;
  {
    // The mutex covers just this look at the flag and is released before the mail exchange, which
    // may wait for its timeouts.
    std::lock_guard lock(monitor.onlineMutex);
    if (!monitor.threadActive) {
      engine.error.SetText("DP-V1 needs monitor mode");
      return {PBCORE_ERR_GENERAL, {}};
    }
  }
  MailboxMessage request = MakeRequest(kFamilyFieldbus, write ? kCmdMsac1Write : kCmdMsac1Read);
  // Address in the high byte, slot in the low one: address 5 and slot 2 give 0x0502. The range
  // checks above keep the slot from carrying into the address, and the length below from carrying
  // into the index.
  request.aiExtended[0] = static_cast<uint16_t>(((slave->Address % 128) << 8) + slot);
  request.aiExtended[1] = static_cast<uint16_t>((index << 8) + length);
  if (write) {
    // Since an empty value was refused earlier, a write with length 0 always ends here: it has at
    // least one byte, which is more than 0.
    if (!bytes || bytes->size() > static_cast<size_t>(length)) {
      engine.error.SetText(bytes ? "DP-V1 write: the text holds more bytes than the length " + std::to_string(length)
                                 : std::string("DP-V1 write: a value of the text is not a byte"));
      return {PBCORE_ERR_GENERAL, {}};
    }
    // A short value is filled up with zeros at the end, so the data matches the length in the
    // request: two bytes 01 02 with length 4 go out as 01 02 00 00.
    bytes->resize(static_cast<size_t>(length), 0);
    request.SetData(*bytes);
  }
  // Held over both send and receive, and taken before the path is read.
  std::optional<MailLock> lock = AcquireMailMutex(engine);
  if (!lock) return {PBCORE_ERR_GENERAL, {}};
  const QVS_PATH path = engine.online.openPath.load();
  const auto& timeouts = engine.project.mailboxTimeouts;
  // The path is closed while the lock is still held: the monitor thread keeps
  // running and must not be using the path as it goes.
  uint32_t status = LinkSendMail(engine, path, request, timeouts.SendTimeout,
                                 write ? "39: FB_APPL_MSAC1_WRITE\n" : "39: FB_APPL_MSAC1_READ\n");
  if (status != 0) return LinkFailure(engine, "QVS Transmit Error occured : 0x%04X\n", status, request);
  MailboxMessage answer;
  status = ReceiveResponseMail(engine, path, answer, timeouts.ReceiveTimeout);
  if (status != 0) return LinkFailure(engine, "QVS Receive Error occured : 0x%04X\n", status, request);
  // From here on just the local answer is used, so other mail need not wait for the formatting.
  lock->Release();
  // The link worked but the request was refused, hence link status 0 together with a communication
  // error. A text is added for application refusals; other faults leave it empty.
  if (answer.IsFault()) {
    FormatMailError(engine, 0, answer);
    engine.error.SetLastLinkStatus(0);
    return {PBCORE_ERR_COMMUNICATION, answer.iInfo == kInfoApplicationRefusal ? RefusalText(answer) : std::string()};
  }
  Dpv1Result r;
  // A write, or an answer with another `iInfo`, returns the default result 1 with empty text.
  if (!write && answer.iInfo == kFamilyFieldbus) r.text = BytesToText(answer.Data(), VTYPE_HEX);
  return r;
}

// Replaces the whole record under the online mutex, so code taking the same mutex cannot see it
// half cleared.
int32_t Dpv1Start(OnlineEngine& engine) {
  std::lock_guard lock(engine.online.mutex);
  engine.online.alarm = AlarmRecord{};
  return 0;
}

// Formats one identity item from fixed offsets in the control area. The highest bytes used are 32
// and 33, so kControlAreaSize must be at least 34. An unknown id returns false and leaves `text`
// untouched; a known id whose code is missing from its table returns true with empty text.
bool ModuleInfoText(OnlineEngine& engine, int32_t id, std::string& text) {
  std::array<uint8_t, kControlAreaSize> a{};
  {
    std::lock_guard lock(engine.online.mutex);
    // One copy under the lock keeps the bytes of a multi-byte field from the same state;
    // formatting then runs unlocked.
    a = engine.online.controlArea;
  }
  char buf[32];
  // Prints two neighbouring bytes in hexadecimal, in memory order: 0x01, 0x10 gives "01.10".
  auto version = [&](size_t at) {
    std::snprintf(buf, sizeof buf, "%02X.%02X", a[at], a[at + 1]);
    return std::string(buf);
  };
  // Multi-byte fields of the copy are in host (little-endian) order.
  auto word = [&](size_t at) { return static_cast<uint16_t>(a[at] | (a[at + 1] << 8)); };
  switch (id) {
    case 0:
      text = version(0);
      return true;
    case 1:
      text = version(2);
      return true;
    case 2:
      text = version(4);
      return true;
    case 3: {
      // The lowest byte comes first: 78 56 34 12 in bytes 6 to 9 prints as "12345678". Widening
      // each byte before the shift keeps the top one out of the sign bit of an int.
      const uint32_t serial = uint32_t{a[6]} | (uint32_t{a[7]} << 8) | (uint32_t{a[8]} << 16) | (uint32_t{a[9]} << 24);
      std::snprintf(buf, sizeof buf, "%08X", serial);
      text = buf;
      return true;
    }
    case 4:
      text = Lookup(kVendors, word(10));
      return true;
    case 5:
      text = Lookup(kFieldbusTypes, word(12));
      return true;
    case 6:
      text = version(14);
      return true;
    case 7:
      text = Lookup(kModuleTypes, word(32));
      return true;
    default:
      return false;
  }
}

}  // namespace pb::online
