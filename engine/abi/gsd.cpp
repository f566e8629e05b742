// Exports of the GSD library: thin shells over the typed core in gsd/.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "abi/Barrier.h"
#include "core/Text.h"
#include "gsd/GsdLibrary.h"
#include "gsd/GsdNameCheck.h"
#include "model/SlaveModules.h"
#include "model/catalogstep/CatalogChange.h"
#include "state/Engine.h"

namespace {

// Writes the answer text when there is one; no text leaves the buffer as it was.
int32_t Answer(PbcoreText* text, const pb::GsdAnswer& answer) {
  if (answer.text) pb::WriteText(text, *answer.text);
  return answer.result;
}

}  // namespace

// A file the project names but that was not installed brings its stations
// back: they count as its uses and are held to its rules from now on, and
// the master systems that name it take from it what a load takes.
PBCORE_EXPORT_TEXTS(PBCORE_Install, (PbcoreText * text), (text),
                    { return Answer(text, pb::InstallIntoCatalog(pb::GetEngine(), pb::ReadText(text))); })

// A file removed takes nothing from the project: a station whose file is
// missing keeps what it holds, marked. (A file in use is not removed.)
PBCORE_EXPORT_TEXTS(PBCORE_DeInstall, (PbcoreText * text), (text),
                    { return pb::RemoveFromCatalog(pb::GetEngine(), pb::ReadText(text)); })

PBCORE_EXPORT_GUARDED(PBCORE_DeInstallAll, (void), { return pb::EmptyCatalog(pb::GetEngine()); })

PBCORE_EXPORT_TEXTS(PBCORE_GetFirstProjectGSDName, (PbcoreText * text), (text),
                    { return Answer(text, pb::FirstProjectGsdName(pb::GetEngine())); })

PBCORE_EXPORT_TEXTS(PBCORE_GetNextProjectGSDName, (PbcoreText * text), (text),
                    { return Answer(text, pb::NextProjectGsdName(pb::GetEngine())); })

PBCORE_EXPORT_TEXTS(PBCORE_SetCurrentGSD_GetTreeViewPath, (PbcoreText * text), (text),
                    { return Answer(text, pb::SetCurrentGsdGetTreeViewPath(pb::GetEngine(), pb::ReadText(text))); })

PBCORE_EXPORT_TEXTS(PBCORE_GetGSDProperty, (int32_t propertyId, PbcoreText* text), (text),
                    { return Answer(text, pb::GetGsdProperty(pb::GetEngine(), propertyId)); })

PBCORE_EXPORT_TEXTS(PBCORE_GetGSDFirstModuleName, (int32_t withCfgData, PbcoreText* text), (text),
                    { return Answer(text, pb::GetGsdFirstModuleName(pb::GetEngine(), withCfgData != 0)); })

PBCORE_EXPORT_TEXTS(PBCORE_GetGSDNextModuleName, (int32_t withCfgData, PbcoreText* text), (text),
                    { return Answer(text, pb::GetGsdNextModuleName(pb::GetEngine(), withCfgData != 0)); })

PBCORE_EXPORT_TEXTS(PBCORE_SearchGSDIdx, (int32_t identNumber, PbcoreText* text), (text), {
  pb::GsdAnswer answer = pb::SearchGsdIdx(pb::GetEngine(), identNumber, pb::ReadText(text));
  return Answer(text, answer);
})

// One line per name: line number "@" keyword "@" the line as in the file.
PBCORE_EXPORT_TEXTS(PBCORE_GetGSDCutNames, (PbcoreText * text), (text), {
  const auto cut = pb::FindNamesCutAtSemicolon(pb::ReadText(text), pb::GetEngine().gsd.keywords.main);
  if (!cut) return PBCORE_ERR_GENERAL;
  std::string lines;
  for (const pb::CutName& name : *cut) {
    if (!lines.empty()) lines += '\n';
    lines += std::to_string(name.lineNumber) + "@" + name.keyword + "@" + name.line;
  }
  pb::WriteText(text, lines);
  return static_cast<int32_t>(cut->size());
})
