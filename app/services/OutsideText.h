// Text that comes from outside the program (a GSD file, a project file, a log,
// what the user typed) is shown exactly as written. Qt would otherwise guess
// rich text from a '<' in a label or tool tip and take an '&' in a caption for
// a keyboard shortcut. A text from a project or GSD file may also be
// megabytes long: Qt lays out the whole text of a label, list cell, tool tip
// or caption each time it measures or paints it, so only its readable
// beginning ever reaches a widget; the dialog that edits the text holds it
// whole.
#pragma once

#include <QString>
#include <QStringList>

class QFont;
class QLabel;

// How many characters of a text a widget is given at most: more than any
// label, cell or tool tip can show on a screen.
inline constexpr int kShownTextLength = 200;

// The text as a widget is given it: the text itself when it holds at most
// kShownTextLength characters, else its first characters (never half of a
// character pair) followed by "…".
QString ReadableBeginning(const QString& text);

// How many characters of the engine's reason a message box shows at most:
// the engine words it whole (the file it needs, the way on), and only the
// names in it come from outside.
inline constexpr int kShownReasonLength = 2000;

// The same with a bound of its own: the engine's reason in a message box.
QString ReadableBeginning(const QString& text, int length);

// Sets the label to show the text literally: plain text format, then the
// text's readable beginning.
void SetPlainText(QLabel* label, const QString& text);

// A tool tip that shows the text literally. Text that Qt would take for markup
// is escaped inside a paragraph that keeps its line breaks and spaces; any
// other text is returned unchanged, so it shows as a plain tool tip. A blank
// text gives no tool tip; a long one shows its readable beginning.
QString PlainToolTip(const QString& text);

// As PlainToolTip for a tool tip of several lines: each line shows its
// readable beginning, and every line shows (a long first line does not cut
// the others away).
QString PlainToolTipOfLines(const QStringList& lines);

// A tool tip of a text the program composed of parts bounded already (a
// mark's reasons and mends, the station's title at its readable beginning):
// shown whole and literally, its line breaks kept and its long lines wrapped
// at the tool tip's width. A blank text gives no tool tip.
QString WholeToolTip(const QString& text);
// The longest line a tool tip shows unwrapped.
inline constexpr int kToolTipLineLength = 80;

// A caption for a tab, button, menu entry or check box that shows every '&' of
// the text's readable beginning instead of underlining the next letter.
QString LiteralCaption(const QString& text);

// How many characters a name or a bus title is typed with (the master
// dialog's boxes take so many).
inline constexpr int kTypedNameLength = 40;

// A caption for a menu entry or a tab that names a text of the project:
// LiteralCaption, cut with "…" where it grows wider than kTypedNameLength
// average characters of `font`. A longer text would widen the whole menu or
// tab strip with it.
QString NameCaption(const QString& text, const QFont& font);
