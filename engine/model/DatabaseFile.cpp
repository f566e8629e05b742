#include "model/DatabaseFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "model/ConfigDatabase.h"

namespace pb {

namespace {

void AppendMail(std::string& out, const MailboxMessage& mail) {
  const QvsMailbox wire = mail.ToWire();
  out.append(reinterpret_cast<const char*>(wire.bytes), sizeof wire.bytes);
}

}  // namespace

void SyncFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // best effort: some file systems cannot sync a folder
  ::close(fd);
}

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

std::vector<std::string> DatabaseFileNames(const std::string& projectPath, const std::vector<std::string>& busTitles) {
  std::vector<std::string> names(busTitles.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < busTitles.size(); ++i) {
    const std::string name = DatabaseFileName(projectPath, busTitles[i]);
    if (SafeBusTitle(busTitles[i]) == busTitles[i] && taken.insert(name).second) names[i] = name;
  }
  for (size_t i = 0; i < busTitles.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string name = DatabaseFileName(projectPath, busTitles[i]);
    const std::string stem = name.substr(0, name.size() - 4);  // without ".ddb"
    for (int n = 2; !taken.insert(name).second; ++n) name = stem + "_" + std::to_string(n) + ".ddb";
    names[i] = name;
  }
  return names;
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
  const bool written = std::fwrite(content.data(), 1, content.size(), f) == content.size() && std::fflush(f) == 0 &&
                       ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    return false;
  }
  SyncFolderOf(path);
  return true;
}

}  // namespace pb
