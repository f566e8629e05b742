// Every text of a project (names, designations, bus titles, comments, tag
// names) holds at most PBCORE_TEXT_BOUND characters: the engine cuts a longer
// one when a file loads and refuses it in a set call, and no text box of the
// program takes more. A box has its room: its design's typing limit, or the
// length of the stored text it shows when that is longer, never more than the
// bound.
//
// Every box answers a text that does not fit its room the same way, whatever
// route the text comes by (typed, pasted, dropped, composed) and whatever the
// box: one filter on the application refuses the whole text, so the box stays
// as it was, and says so, naming the room. A line box's maximum length is set
// to its room as well, should a text ever come by a route the filter does not
// see.
//
// A multi-line box shows a stored text's line breaks (CR LF, LF or CR, as the
// file or the call gave them) each as one line break of its own, and keeps
// each as it was stored: the room counts every line break as the project will
// keep it, and the text written back holds the stored line breaks the user did
// not touch as they were.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

// How a line break that the user adds to a multi-line box is kept in the
// project, where the box's stored text has none of its own to follow: as it
// is (LF), or as carriage return and line feed (two characters of the
// project for one of the box).
enum class LineEnds { Single, CrLf };

// Gives the box room for `room` characters (at most the bound).
void BoundTextBox(QLineEdit* box, int room);
void BoundTextBox(QPlainTextEdit* box, int room, LineEnds ends);

// Shows a text of the project for editing: whole up to the bound (a text the
// project holds is never cut to the typing limit), with room for typing up
// to `typingLimit`. A text beyond the bound is shown cut there; the caller
// keeps the text it read.
void ShowWhole(QLineEdit* box, const QString& text, int typingLimit);
// `stored` as the project keeps it, with its own line breaks. A line break
// the user adds is kept as the stored text's first one is, or as `ends` says
// when it has none: a text keeps one kind of line break.
void ShowWhole(QPlainTextEdit* box, const QString& stored, int typingLimit, LineEnds ends);

// The box's text as the project is to keep it: what the user left of the
// stored text keeps its line breaks as they were stored, what the user typed,
// pasted or dropped has its line breaks as the box keeps new ones (see
// ShowWhole). Its length is what the box's room counts.
QString StoredText(const QPlainTextEdit* box);
