// The files of one project save: the project file and the download databases
// beside it. Each is written to a temporary file first; the old files are
// replaced only once every temporary file is complete, so that a full disk or
// a name the file system refuses leaves all of them as they were.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pb::projectfile {

class SaveFileSet {
 public:
  SaveFileSet();
  // Removes every temporary file that did not replace its final file.
  ~SaveFileSet();
  SaveFileSet(const SaveFileSet&) = delete;
  SaveFileSet& operator=(const SaveFileSet&) = delete;

  // Creates `tempPath`, the file that is to replace `finalPath`; the writes
  // that follow go to it. False with `why` when it cannot be created. Every
  // `why` names the final file, the one the user knows, and the reason.
  bool Begin(const std::string& tempPath, const std::string& finalPath, std::string& why);
  // Appends to the file begun last. A failure is kept for Finish.
  void Write(std::string_view bytes);
  // Puts the file begun last on disk and closes it. False with `why` (the
  // file and the system's reason) when any write to it failed.
  bool Finish(std::string& why);
  // Renames every finished file over its final file, the last begun first:
  // the file begun first (the project file) is replaced last, so that it is
  // never newer than the files it goes with. All or nothing: false with `why`
  // when a final name is taken by anything but a plain file (before anything
  // is renamed) or at the first rename that fails, after the files renamed
  // before it were put back as they were (a new one removed).
  bool ReplaceAll(std::string& why);

  // Where the final file of `tempPath` is kept while the files are replaced.
  static std::string BackupPathOf(const std::string& tempPath);

 private:
  struct File;
  std::vector<std::unique_ptr<File>> files_;
};

// Tests make the writes to a temporary file fail as a full disk would: the
// hook answers the errno to fail with for the file's path, or 0 to write.
// Asked with a final file's path, it fails the renaming of its temporary file
// over it. An empty hook ends it.
void SetSaveWriteFaultForTests(std::function<int(const std::string& path)> hook);

}  // namespace pb::projectfile
