// Every text of a project (names, designations, bus titles, comments, tag
// names) holds at most PBCORE_TEXT_BOUND characters: the engine cuts a longer
// one when a file loads and refuses it in a set call, and no text box of the
// program takes more. A box has its room: its design's typing limit, or the
// length of the stored text it shows when that is longer, never more than the
// bound.
//
// A line box keeps to its room by its maximum length, which Qt applies to
// every route a text comes by. A multi-line box has no such limit: a filter
// on the application refuses what would make its text longer than its room,
// by any route (typed, pasted, dropped, composed), and says so.
#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;

// How a multi-line box's text is kept in the project: with its line breaks
// as they are, or each as carriage return and line feed (two characters of
// the project for one of the box).
enum class LineEnds { Single, CrLf };

// The length of a box's text as the project keeps it.
qsizetype ProjectLength(const QString& boxText, LineEnds ends);

// Gives the box room for `room` characters (at most the bound).
void BoundTextBox(QLineEdit* box, int room);
void BoundTextBox(QPlainTextEdit* box, int room, LineEnds ends);

// Shows a text of the project for editing: whole up to the bound (a text the
// project holds is never cut to the typing limit), with room for typing up
// to `typingLimit`. A text beyond the bound is shown cut there; the caller
// keeps the text it read.
void ShowWhole(QLineEdit* box, const QString& text, int typingLimit);
// `text` as the box shows it (its own line breaks).
void ShowWhole(QPlainTextEdit* box, const QString& text, int typingLimit, LineEnds ends);
