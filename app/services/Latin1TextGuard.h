// The engine keeps every text of a project (names, designations, comments,
// bus titles, tag names) in 8-bit Latin-1. A character beyond it would reach
// the engine as "?" and be lost without a word, so it never gets into a text
// box: one filter on the whole program refuses it where it is typed, pasted
// (keys, the context menu, the middle button) or dropped, with the message
// that says which characters a text may hold, as other refused keys are told.
//
// Every editable line and text box of the program's own windows is guarded;
// the file dialogs are not (a file name is no text of the project).
#pragma once

#include <functional>

class QString;

// Whether the text holds a character that Latin-1 lacks (beyond U+00FF).
bool HoldsCharacterBeyondLatin1(const QString& text);

// Installs the filter on the application; later calls do nothing. Needs the
// QApplication.
void InstallLatin1TextGuard();

// Where the text the middle button pastes comes from: the platform's
// selection (nullptr). A test stands in for a platform without one.
void SetMiddleButtonPasteSource(std::function<QString()> source);
