// Central error reporting: the box for an engine result code, the text of a
// failed exchange with the master module, the missing-picture box and the
// fatal path.
#pragma once

#include <QString>

#include <cstdint>

// Shows the box for an engine result code; location names the failing call.
// Answers 6 or 7 for -12 (the user's choice), 7 for -8, 0 otherwise.
int32_t ErrorDef_ErrorMessage(int32_t code, const QString& location);

// As ErrorDef_ErrorMessage, for a call the engine has just refused: the
// box's text is followed by the engine's reason for the refusal (which names
// the station, module and rule), so that the user sees what to change.
int32_t ErrorDef_RefusalMessage(int32_t code, const QString& location);

// `text` followed, on lines of its own, by the engine's reason for the
// refusal its last call left; `text` alone when it gives none.
QString ErrorDef_WithEngineReason(const QString& text);

// True when the engine's last failure is the user cancelling the router's
// path dialog: no path was chosen and no connection failed, so nothing is to
// be reported. Leaves the engine's last-error text in the transfer buffer.
bool ErrorDef_PathChoiceCancelled();

// The composed text of the last failed exchange with the master module. Leaves
// the engine's last-error text in the transfer buffer.
QString ErrorDef_ErrMessage_GetExtErrInfo();
// The message for a log flag and an extended code from the engine: the
// hardware text and, for log flag 1, the hint to the communication log.
QString ErrorDef_ComposeExtErrorText(int32_t logFlag, int32_t extCode);

// The second text of a failed exchange: the engine's last-error text, followed
// for a link status other than 0 by the wording of that status.
QString ErrorDef_LinkStatusText(int32_t linkStatus, const QString& engineText);

// Information box for a picture file that does not exist.
void ErrorDef_ErrPicturePath(const QString& path);

// The fatal path: one box, the engine lets go of its link library, and every
// instance of the program ends (this one with a failure exit code).
void ErrorRuntimeDLL(int32_t code, const QString& name);

// The language key of the box text, the title key (empty: the program's
// title) and the style for an engine result code; a table the box is built from.
struct ErrorBoxSpec {
  const char* messageKey;  // nullptr: no box
  const char* titleKey;    // nullptr: the program's title
  int style;
};
ErrorBoxSpec ErrorDef_BoxFor(int32_t code);
