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

// The database file of each master system of one save, in master order: each
// its own file. A title that needs no cleaning keeps DatabaseFileName; one that
// had to be cleaned, or would land on a name already given (two empty titles),
// gets "_2", "_3" ... before ".ddb". A title too long for a file name is
// shortened, the same way at every save, and "~" with a checksum of the whole
// title in hex keeps two such names apart.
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
