// Text that comes from outside the program (a GSD file, a project file, a log,
// what the user typed) is shown exactly as written. Qt would otherwise guess
// rich text from a '<' in a label or tool tip and take an '&' in a caption for
// a keyboard shortcut.
#pragma once

#include <QString>

class QLabel;

// Sets the label to show the text literally: plain text format, then the text.
void SetPlainText(QLabel* label, const QString& text);

// A tool tip that shows the text literally. Text that Qt would take for markup
// is escaped inside a paragraph that keeps its line breaks and spaces; any
// other text is returned unchanged, so it shows as a plain tool tip. A blank
// text gives no tool tip.
QString PlainToolTip(const QString& text);

// A caption for a tab, button, menu entry or check box that shows every '&' of
// the text instead of underlining the next letter.
QString LiteralCaption(const QString& text);
