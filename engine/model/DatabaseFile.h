// The download database file (".ddb") beside a project file: the checksum
// line, then the 288-byte mails of the master record and of every slave
// record frame, in the order a download sends them.
#pragma once

#include <string>
#include <string_view>

namespace pb {

struct DownloadDatabase;

// The bus title as it may appear in a file name: no path separators, no "..",
// no control characters.
std::string SafeBusTitle(std::string_view busTitle);

// `projectPath` + "_" + the safe bus title + ".ddb".
std::string DatabaseFileName(const std::string& projectPath, const std::string& busTitle);

// The checksum as 8 upper-case hex digits and a line feed, then the mails.
std::string DatabaseFileContent(const DownloadDatabase& database);

// Writes `content` to a temporary file beside `path` and renames it over
// `path`, so an old file stays whole until the new one is complete.
bool WriteFileReplacing(const std::string& path, const std::string& content);

}  // namespace pb
