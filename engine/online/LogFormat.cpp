/*
 * Builds the texts that go into the logs: the fixed-size file header, time stamps and mail
 * listings. It keeps no state and touches no file, so it can be called from several threads.
 * BuildLogHeader measures its lines after ToCrLf has widened the line ends, and FormatMailBody
 * ends its field list with a HexDump of the data.
 */
#include "online/LogFormat.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace pb::online {

namespace {

// localtime_r fills a caller's buffer, whereas localtime shares a static one that another thread
// could overwrite.
std::tm LocalTime(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return local;
}

// The C library's classic date form, "Thu Dec 10 20:04:43 2026\n", built here
// so that it never depends on the locale.
std::string ClassicDate(const std::tm& tm) {
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  // The double modulo keeps the index inside the table even for a negative field: -1 as weekday
  // gives (-1 + 7) % 7 = 6. The day is padded to width three, so the 5th prints with two spaces
  // before it.
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", kDays[(tm.tm_wday % 7 + 7) % 7],
                kMonths[(tm.tm_mon % 12 + 12) % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 1900 + tm.tm_year);
  return buf;
}

std::string HeaderLines(LogKind kind, std::string_view gui, std::string_view dll, const std::string& date) {
  std::string text;
  text += "Application Version: ";
  text += gui;
  text += "\n";
  text += "DLL Version: ";
  text += dll;
  text += "\n\n";
  text += kind == LogKind::Comm ? "QVM Communication Log Start. at " : "DLL Log Start. at ";
  text += date;
  text += "\n";
  return ToCrLf(text);
}

}  // namespace

std::string ToCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// The result is exactly kLogHeaderSize bytes, because entries start at that offset and the wrap
// returns to it.
std::string BuildLogHeader(LogKind kind, std::string_view guiVersion, std::string_view engineVersion,
                           std::chrono::system_clock::time_point now) {
  const std::string date = ClassicDate(LocalTime(now));
  // The communication log ends its header with CR LF at bytes 254 and 255.
  const size_t room = kind == LogKind::Comm ? kLogHeaderSize - 2 : kLogHeaderSize;
  std::string_view gui = guiVersion;
  std::string_view dll = engineVersion;
  std::string lines = HeaderLines(kind, gui, dll, date);
  // Each pass shortens the longer text by the excess and measures again. With room 254, 300 bytes
  // of lines and versions of 60 and 10, the first is cut by 46 to 14 and the lines fit. If one
  // text is shorter than the excess it becomes empty and the next pass cuts the other.
  while (lines.size() > room && !(gui.empty() && dll.empty())) {
    // Shorten the longer text first, so a long program version does not push
    // the engine's version out entirely.
    const size_t excess = lines.size() - room;
    if (gui.size() >= dll.size())
      gui = gui.substr(0, gui.size() - std::min(excess, gui.size()));
    else
      dll = dll.substr(0, dll.size() - std::min(excess, dll.size()));
    lines = HeaderLines(kind, gui, dll, date);
  }
  // Cuts the lines only if they are too long even without both versions; otherwise the spaces
  // below fill the room.
  lines.resize(std::min(lines.size(), room));
  lines.append(room - lines.size(), ' ');
  if (kind == LogKind::Comm) lines += "\r\n";
  return lines;
}

std::string FormatTimeStamp(std::chrono::system_clock::time_point now) {
  const std::tm tm = LocalTime(now);
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char buf[64];
  // The year is counted from 1900, so 2026 is 126 and prints as 26. Before 1970 the millisecond
  // remainder is negative: -250 becomes 750.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d %02d:%02d:%02d,%03d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year % 100,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms < 0 ? ms + 1000 : ms));
  return buf;
}

std::string HexDump(std::span<const uint8_t, QVS_MAILBOX_DATA_SIZE> data, uint16_t dataSize, uintptr_t address) {
  // Large data is cut to its first four lines.
  const bool cut = dataSize >= 256;
  // 255 bytes still print in full on 16 lines, while 256 bytes print as four lines and the closing
  // "<more>..." mark. A size of 0 gives an empty text.
  const size_t count = cut ? 64 : dataSize;
  std::string out;
  char buf[16];
  for (size_t line = 0; line < count; line += 16) {
    std::snprintf(buf, sizeof buf, "%08X : ", static_cast<unsigned>((address + line) & 0xFFFFFFFFu));
    out += buf;
    const size_t n = std::min<size_t>(16, count - line);
    for (size_t i = 0; i < 16; ++i) {
      if (i < n) {
        std::snprintf(buf, sizeof buf, "%02X ", data[line + i]);
        out += buf;
      } else {
        // Three blanks stand for each absent byte, so the character column stays aligned: with 20
        // bytes, the second line has 4 values and 36 blanks.
        out += "   ";
      }
    }
    out += ": ";
    for (size_t i = 0; i < n; ++i) {
      const uint8_t b = data[line + i];
      // Only printable ASCII is copied; a control byte such as a line feed would break the layout.
      out += (b >= 0x20 && b <= 0x7E) ? static_cast<char>(b) : '.';
    }
    out += '\n';
  }
  if (cut) out += "<more>...\n";
  return out;
}

std::string FormatMailBody(const MailboxMessage& mail) {
  char buf[160];
  std::string out;
  std::snprintf(buf, sizeof buf, "iId       = 0x%04X\n", mail.iId);
  out += buf;
  std::snprintf(buf, sizeof buf, "iInfo     = 0x%04X\n", mail.iInfo);
  out += buf;
  std::snprintf(buf, sizeof buf, "iCommand  = 0x%04X\n", mail.iCommand);
  out += buf;
  std::snprintf(buf, sizeof buf, "iDataSize = 0x%04X\n", mail.iDataSize);
  out += buf;
  const auto& x = mail.aiExtended;
  std::snprintf(buf, sizeof buf, "aiExtended[0..7] = 0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X,0x%04X\n", x[0],
                x[1], x[2], x[3], x[4], x[5], x[6], x[7]);
  out += buf;
  // The address shown is where this mail object's buffer lies in memory, so two copies of the same
  // mail can print different addresses.
  out += HexDump(mail.abyData, mail.iDataSize, reinterpret_cast<uintptr_t>(mail.abyData.data()));
  return out;
}

}  // namespace pb::online
