#include "model/DatabaseFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <set>

#include "core/Crc32.h"
#include "model/ConfigDatabase.h"

namespace pb {

namespace {

void AppendMail(std::string& out, const MailboxMessage& mail) {
  const QvsMailbox wire = mail.ToWire();
  out.append(reinterpret_cast<const char*>(wire.bytes), sizeof wire.bytes);
}

// The longest file name the common file systems take (NAME_MAX), less the
// ".tmp" of the temporary file a save writes first and the "_16" that tells
// apart two masters whose names would otherwise be the same.
constexpr size_t kMaxDatabaseNameBytes = 255 - 4 - 3;
// "~" and eight hex digits: the checksum that stands for a shortened part.
constexpr size_t kTagBytes = 9;
// The most the project's part of a database file name may take: a title then
// still has room for its own tag.
constexpr size_t kMaxProjectPartBytes = kMaxDatabaseNameBytes - 1 - 4 - kTagBytes;
// A project's part that has to be shortened anyway leaves a title this much
// room, so that the usual titles stay readable.
constexpr size_t kTitleRoomBesideAShortenedProject = 32;

// `at`, or the start of the UTF-8 character it falls inside: a name is never
// cut within a character.
size_t CharacterStart(std::string_view name, size_t at) {
  while (at > 0 && at < name.size() && (static_cast<unsigned char>(name[at]) & 0xC0) == 0x80) --at;
  return at;
}

std::string Tag(std::string_view whole) {
  char tag[16];
  std::snprintf(tag, sizeof tag, "~%08X", Crc32(whole));
  return tag;
}

// `projectPath` + "_" + `safeTitle` + ".ddb", with the title shortened when the
// file name would be too long for the file system: its first characters, "~"
// and the checksum of the whole title in hex, so that two long titles that
// begin alike still get two names, and a title the same name at every save.
std::string FittingDatabaseFileName(const std::string& projectPath, const std::string& safeTitle,
                                    const std::string& busTitle) {
  const std::string prefix = DatabaseFilePrefix(projectPath);
  const size_t slash = prefix.rfind('/');
  const size_t projectPart = slash == std::string::npos ? prefix.size() : prefix.size() - slash - 1;
  const size_t fixed = projectPart + 1 + 4;  // "_" and ".ddb"
  if (fixed + safeTitle.size() <= kMaxDatabaseNameBytes) return prefix + "_" + safeTitle + ".ddb";
  const std::string tag = Tag(busTitle);
  size_t room = kMaxDatabaseNameBytes - fixed - tag.size();  // the project's part leaves room for the tag
  room = CharacterStart(safeTitle, room);
  return prefix + "_" + safeTitle.substr(0, room) + tag + ".ddb";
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

std::string DatabaseFilePrefix(const std::string& projectPath) {
  const size_t slash = projectPath.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  const std::string_view name = std::string_view(projectPath).substr(nameAt);
  if (name.size() <= kMaxProjectPartBytes) return projectPath;
  const size_t keep =
      CharacterStart(name, kMaxDatabaseNameBytes - 1 - 4 - kTitleRoomBesideAShortenedProject - kTagBytes);
  return projectPath.substr(0, nameAt) + std::string(name.substr(0, keep)) + Tag(name);
}

std::string DatabaseFileName(const std::string& projectPath, const std::string& busTitle) {
  return projectPath + "_" + SafeBusTitle(busTitle) + ".ddb";
}

std::vector<std::string> DatabaseFileNames(const std::string& projectPath, const std::vector<std::string>& busTitles) {
  std::vector<std::string> names(busTitles.size());
  std::set<std::string> taken;
  for (size_t i = 0; i < busTitles.size(); ++i) {
    const std::string name = FittingDatabaseFileName(projectPath, SafeBusTitle(busTitles[i]), busTitles[i]);
    if (SafeBusTitle(busTitles[i]) == busTitles[i] && taken.insert(name).second) names[i] = name;
  }
  for (size_t i = 0; i < busTitles.size(); ++i) {
    if (!names[i].empty()) continue;
    std::string name = FittingDatabaseFileName(projectPath, SafeBusTitle(busTitles[i]), busTitles[i]);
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
