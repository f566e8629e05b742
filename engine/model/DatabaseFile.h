// The download database file (".ddb") beside a project file: the checksum
// line, then the 288-byte mails of the master record and of every slave
// record frame, in the order a download sends them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pb {

struct DownloadDatabase;

// The bus title as it may appear in a file name: no path separators, no "..",
// no control characters.
std::string SafeBusTitle(std::string_view busTitle);

// `projectPath` + "_" + the safe bus title + ".ddb".
std::string DatabaseFileName(const std::string& projectPath, const std::string& busTitle);

// What the database file names of one save begin with, before "_" and the
// title: `projectPath` itself, or, where the project file's name would leave
// a title no room in a file name, that name's first characters, "~" and a
// checksum of the whole name in hex. So the databases can be written whenever
// the project file can, under the same names at every save.
std::string DatabaseFilePrefix(const std::string& projectPath);

// The database file of each master system of one save, in master order: each
// its own file. `projectPath` and the titles are in the file system's encoding
// (UTF-8; the save converts the engine's Latin-1 texts), and a name is never
// cut inside a character. A title that needs no cleaning keeps DatabaseFileName; one that
// had to be cleaned, or would land on a name already given (two empty titles),
// gets "_2", "_3" ... before ".ddb". A title too long for a file name is
// shortened, the same way at every save, and "~" with a checksum of the whole
// title in hex keeps two such names apart. The names begin with
// DatabaseFilePrefix, and each fits in a file name with room for ".tmp".
std::vector<std::string> DatabaseFileNames(const std::string& projectPath, const std::vector<std::string>& busTitles);

// The checksum as 8 upper-case hex digits and a line feed, then the mails.
std::string DatabaseFileContent(const DownloadDatabase& database);

// Writes `content` to a temporary file beside `path` and renames it over
// `path`, so an old file stays whole until the new one is complete; the file
// and then its folder are synced, so a crash leaves the old or the new file.
bool WriteFileReplacing(const std::string& path, const std::string& content);

// Syncs the folder that holds `path`, so that a rename into it is on disk.
void SyncFolderOf(const std::string& path);

}  // namespace pb
