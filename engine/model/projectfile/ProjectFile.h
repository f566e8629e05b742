// The XML project file: saving, loading, the GSD folder a file names, the
// lines a load reports, and the test whether the project changed since it was
// last saved or loaded. Typed core of the project-file exports.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pb {

struct ModelEngine;

struct ProjectFileAnswer {
  int32_t result = 0;
  std::optional<std::string> text;  // the answer for the caller's buffer; none leaves it as it was
};

// `saveText`: project path "@" GSD folder ["@" program version ["@" remember flag]].
// 0 saved (text = the path saved under); -1 fewer than two fields; -26 the file
// (or a master's download database file) could not be written, LastErrorText
// says why; the text is the path in every case but -1. A remembered save makes
// the file the one ProjectChanged compares with, with this save's folder and
// version. A save that replaced the files removes the download databases named
// after the project file that it did not write.
ProjectFileAnswer SaveProject(ModelEngine& engine, std::string_view saveText);

// Removes what a save of the project at `path` that was cut short (the process
// ended between its steps) left behind: the temporary project file and the
// temporary files of the download databases. Saving and opening call it; no
// other save of the project can be under way then.
void RemoveStaleSaveFiles(std::string_view path);

// 1 and the GSD folder the file names (empty when it names none or several);
// -1 when the file cannot be read or has no single root element.
ProjectFileAnswer LoadProjectGsdPath(ModelEngine& engine, std::string_view path);

// 1 loaded; -1 the file cannot be read, has no single root element or holds
// content that cannot be read safely (text = LastErrorText when it came from a
// master element). A GSD file of the project that is not installed refuses
// nothing: its master or stations are marked until it is installed.
// A load that fails changes nothing of the project in memory.
ProjectFileAnswer LoadProject(ModelEngine& engine, std::string_view path);

// 0 and the next line the last load reported; 1 when there is none (the list is emptied).
int32_t NextLoadInfoLine(ModelEngine& engine, std::string& line);

// 1 when what a save with the folder and version of the file last saved or
// loaded would write now differs from what it wrote of the project then (as
// the project was saved, or as it opened: whichever build wrote its file and
// however the file spelled it), when the load itself changed the project (its
// notes say what: a value brought in line, a text cut), or when the project has
// no file (nothing saved or loaded yet, or every master system removed since);
// 0 when it is the same or no master is used. Works in memory: writes no file.
int32_t ProjectChanged(ModelEngine& engine);

// Whether the file at `path` (the project's file) still holds the bytes the
// project file had when it was last saved (remembered) or loaded, so that a
// client does not write over what another program changed since: 0 the same
// bytes, 1 other bytes (or no file was saved or loaded yet), -1 the file
// cannot be read (LastErrorText says why; a file that is gone among them).
// Reads the file with pread; changes nothing.
int32_t ProjectFileDiffers(ModelEngine& engine, std::string_view path);

// The bytes a save writes for the current project (with the save's effects on
// the records: highest station addresses, configuration checksums, bus times,
// slave order). No GUIVersion element without `guiVersion`.
std::string BuildProjectFileBytes(ModelEngine& engine, std::string_view gsdFolder,
                                  const std::optional<std::string>& guiVersion);

}  // namespace pb
