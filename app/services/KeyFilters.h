// The two key filters of numeric and hexadecimal text boxes. A key arrives as
// its character code (KeyAscii); a rejected key is dropped (KeyAscii 0) and
// the user is told that only numbers are allowed there.
#pragma once

#include <cstdint>

class QKeyEvent;
class QObject;
class QWidget;

// Digit boxes: the ten digits, backspace (8), 12 and escape (27) pass after the
// look-up; every other code below "0" (control codes, blank, "-", ".", "/")
// passes at once. Answers 1 when the key passes, 0 when it was rejected.
int16_t NumberPressed(int16_t& KeyAscii);

// Boxes that take decimal or hexadecimal numbers: the digits, A-F and a-f,
// lower-case x, ",", ";", ".", "-", and the codes 8, 13, 32 and 27.
int16_t NumberOrHexValuePressed(int16_t& KeyAscii);
// The same keys for a box that holds hexadecimal values: a rejected key is
// told with what such a value is made of, not as "only digits".
int16_t HexValuePressed(int16_t& KeyAscii);

// The character code a key press delivers to a text box, or -1 for a key that
// types no character (arrows, Delete, function keys) or moves the focus (Tab).
// Characters beyond Latin-1 arrive as "?".
int KeyAsciiOf(const QKeyEvent& event);

// The keys a box takes: those of NumberPressed, of NumberOrHexValuePressed,
// or of HexValuePressed.
enum class KeyFilterKind { Number, NumberOrHex, HexValue };

// Filters the key presses of a text box through NumberPressed or
// NumberOrHexValuePressed; rejected keys never reach the box. The filter is a
// child of the box. The box takes only typed keys' characters (below).
QObject* InstallKeyFilter(QWidget* textBox, KeyFilterKind kind);

// A box that takes only digits or hexadecimal values, whatever checks its
// typed keys: a text that comes by another route (a paste by Ctrl+V or
// Shift+Insert, the box's context menu, the middle button, a drop, an input
// method) goes in only when each of its characters would be taken typed as
// `kind` takes it; otherwise nothing of it goes in, and the user gets the
// message a refused typed key gets. A paste is judged by what it makes in
// the box: such a box takes a number, and its paste leaves out the blanks
// and line ends around it (TrimsPastedBlanks). One filter on the application
// watches every box so marked.
void TakesTypedCharactersOnly(QWidget* textBox, KeyFilterKind kind);
