// Exports of the engine frame.
#include "abi/Barrier.h"
#include "core/Text.h"
#include "core/Version.h"
#include "state/Engine.h"
#include "state/Setup.h"

PBCORE_EXPORT_TEXTS(PBCORE_Setup, (PbcoreText * text), (text), {
  const auto result = pb::Setup(pb::ReadText(text));
  pb::WriteText(text, result.answer);
  return result.code;
})

PBCORE_EXPORT_GUARDED(PBCORE_Exit, (void), {
  pb::Exit();
  return 0;
})

PBCORE_EXPORT_TEXTS(PBCORE_GetExtErrorInfo, (int32_t * commLogWritten, int32_t* extErrorCode, PbcoreText* text), (text),
                    {
                      const auto state = pb::GetEngine().error.Snapshot();
                      if (commLogWritten) *commLogWritten = state.commLogWritten;
                      if (extErrorCode) *extErrorCode = state.extErrorCode;
                      pb::WriteText(text, state.lastErrorText);
                      return state.lastLinkStatus;
                    })

PBCORE_EXPORT_GUARDED(PBCORE_GetVersionInfoForDLL, (PbcoreText * text), {
  const std::string file = (text && text->length == 0) ? pb::RunningProgramPath() : pb::ReadTextToNul(text);
  pb::WriteText(text, pb::ReadFileVersionText(file));
  return 1;
})

// The fetch of the last call's answer changes nothing: it is the one call that
// leaves the answer kept, so a caller may fetch again with more room.
extern "C" PBCORE_API int32_t PBCORE_GetWholeAnswer(PbcoreText* text) {
  return pb::Guarded(
      "PBCORE_GetWholeAnswer",
      [&]() -> int32_t {
        if (!pb::UsableText(text)) return PBCORE_ERR_GENERAL;
        return pb::WriteKeptAnswer(pb::EngineKeptAnswer(), text);
      },
      pb::CallKind::AnswerFetch);
}
