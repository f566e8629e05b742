#include "model/DatabaseFile.h"

#include <cstdio>

#include "model/ConfigDatabase.h"

namespace pb {

namespace {

void AppendMail(std::string& out, const MailboxMessage& mail) {
  const QvsMailbox wire = mail.ToWire();
  out.append(reinterpret_cast<const char*>(wire.bytes), sizeof wire.bytes);
}

}  // namespace

std::string SafeBusTitle(std::string_view busTitle) {
  std::string safe;
  for (char c : busTitle) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '/' || c == '\\' || u < 0x20 || u == 0x7F) continue;
    safe += c;
  }
  for (size_t at = safe.find(".."); at != std::string::npos; at = safe.find("..")) safe.erase(at, 2);
  return safe;
}

std::string DatabaseFileName(const std::string& projectPath, const std::string& busTitle) {
  return projectPath + "_" + SafeBusTitle(busTitle) + ".ddb";
}

std::string DatabaseFileContent(const DownloadDatabase& database) {
  char line[16];
  std::snprintf(line, sizeof line, "%08X\n", database.checksum);
  std::string out = line;
  AppendMail(out, MasterRecordMail(database.masterRecord));
  for (const auto& [address, record] : database.slaves)
    for (const MailboxMessage& frame : SlaveRecordFrames(address, record.packed)) AppendMail(out, frame);
  return out;
}

bool WriteFileReplacing(const std::string& path, const std::string& content) {
  const std::string temporary = path + ".tmp";
  std::remove(temporary.c_str());
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (f == nullptr) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size();
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace pb
