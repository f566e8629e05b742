// Exports of the project file.
#include "abi/Barrier.h"
#include "core/Text.h"
#include "model/projectfile/ProjectFile.h"
#include "state/Engine.h"

namespace {

int32_t Answer(PbcoreText* text, const pb::ProjectFileAnswer& answer) {
  if (answer.text) pb::WriteText(text, *answer.text);
  return answer.result;
}

}  // namespace

PBCORE_EXPORT_TEXTS(PBCORE_SaveXML, (PbcoreText * text), (text),
                    { return Answer(text, pb::SaveProject(pb::GetEngine(), pb::ReadText(text))); })

PBCORE_EXPORT_TEXTS(PBCORE_LoadXML_GSDPath, (PbcoreText * text), (text),
                    { return Answer(text, pb::LoadProjectGsdPath(pb::GetEngine(), pb::ReadText(text))); })

PBCORE_EXPORT_TEXTS(PBCORE_LoadXML, (PbcoreText * text), (text),
                    { return Answer(text, pb::LoadProject(pb::GetEngine(), pb::ReadText(text))); })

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
