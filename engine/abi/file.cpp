// Exports of the project file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "model/projectfile/ProjectFile.h"
#include "state/Engine.h"

namespace {

int32_t Answer(PbcoreText* text, const pb::ProjectFileAnswer& answer) {
  if (answer.text) pb::WriteText(text, *answer.text);
  return answer.result;
}

// A value as a reason shows it: its first 40 characters.
std::string Shown(std::string_view value) {
  constexpr size_t kShown = 40;
  return "\"" + std::string(value.substr(0, kShown)) + (value.size() > kShown ? "...\"" : "\"");
}

// One number of a version: decimal digits without a leading zero, 0..65535
// (a file version's numbers are 16 bits each).
bool IsVersionNumber(std::string_view number) {
  if (number.empty() || number.size() > 5 || (number.size() > 1 && number.front() == '0')) return false;
  uint32_t value = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint32_t>(c - '0');
  }
  return value <= 65535;
}

// The program version as the program writes it: major.minor.revision.
bool IsProgramVersion(std::string_view version) {
  int numbers = 0;
  for (size_t start = 0;; ++numbers) {
    const size_t dot = version.find('.', start);
    if (!IsVersionNumber(version.substr(start, dot == std::string_view::npos ? dot : dot - start))) return false;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return numbers + 1 == 3;
}

// The save text's optional fields, judged before anything is written: the
// program version (empty: none) goes into the file and steers how a later
// load reads it, and the remember flag decides what the change test compares
// with, so neither is guessed from a text that is not one. The path and the
// GSD folder are judged by the save itself. The reason, or nothing.
std::optional<std::string> OptionalFieldRefusal(std::string_view saveText) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t at = saveText.find('@', start);
    fields.push_back(saveText.substr(start, at == std::string_view::npos ? at : at - start));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  if (fields.size() < 3 || fields.front().empty()) return std::nullopt;
  const std::string head = "PBCORE_SaveXML : ";
  if (fields.size() > 4)
    return head + "the save text has " + std::to_string(fields.size()) +
           " fields separated by \"@\"; it takes four at most (project file, GSD folder, program version, "
           "remember flag)";
  if (!fields[2].empty() && !IsProgramVersion(fields[2]))
    return head + "the program version " + Shown(fields[2]) +
           " is no version: major.minor.revision, three whole numbers 0..65535 without leading zeros";
  if (fields.size() == 4 && fields[3] != "0" && fields[3] != "1")
    return head + "the remember flag " + Shown(fields[3]) + " is neither 0 nor 1";
  return std::nullopt;
}

}  // namespace

PBCORE_EXPORT_TEXTS(PBCORE_SaveXML, (PbcoreText * text), (text), {
  pb::Engine& engine = pb::GetEngine();
  const std::string saveText = pb::ReadText(text);
  if (const std::optional<std::string> why = OptionalFieldRefusal(saveText)) {
    engine.error.SetText(*why);
    return PBCORE_ERR_GENERAL;
  }
  return Answer(text, pb::SaveProject(engine, saveText));
})

PBCORE_EXPORT_TEXTS(PBCORE_LoadXML_GSDPath, (PbcoreText * text), (text),
                    { return Answer(text, pb::LoadProjectGsdPath(pb::GetEngine(), pb::ReadText(text))); })

// A load that fails answers its reason in the buffer, whatever the failure:
// the caller's path is no answer.
PBCORE_EXPORT_TEXTS(PBCORE_LoadXML, (PbcoreText * text), (text), {
  pb::Engine& engine = pb::GetEngine();
  const uint64_t serial = pb::ErrorTextSerial();
  pb::ProjectFileAnswer answer = pb::LoadProject(engine, pb::ReadText(text));
  if (answer.result < 0 && !answer.text) {
    if (pb::ErrorTextSerial() == serial)
      engine.error.SetText("PBCORE_LoadXML: the project file was not loaded (" + std::to_string(answer.result) + ")");
    answer.text = engine.error.Snapshot().lastErrorText;
  }
  return Answer(text, answer);
})

PBCORE_EXPORT_TEXTS(PBCORE_LoadXML_GetLoadInfo, (PbcoreText * text), (text), {
  std::string line;
  const int32_t result = pb::NextLoadInfoLine(pb::GetEngine(), line);
  if (result == 0) pb::WriteText(text, line);
  return result;
})

PBCORE_EXPORT_GUARDED(PBCORE_Project_Changed, (void), { return pb::ProjectChanged(pb::GetEngine()); })

PBCORE_EXPORT_TEXTS(PBCORE_ProjectFileChanged, (PbcoreText * text), (text),
                    { return pb::ProjectFileDiffers(pb::GetEngine(), pb::ReadText(text)); })

PBCORE_EXPORT_GUARDED(PBCORE_SetLoadProgress, (PbcoreLoadProgress progress, void* context), {
  pb::Engine& engine = pb::GetEngine();
  engine.project.file.loadProgress = progress;
  engine.project.file.loadProgressContext = context;
  return 1;
})
