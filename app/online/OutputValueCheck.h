// The window's own check of a value text before it is written to output
// bytes. The engine refuses a text it cannot take whole but says only that it
// failed, which reads like a fault of the link; the check says what is wrong
// with the text instead.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QString>

#include <cstdint>
#include <optional>

// Why `text` cannot be written to `bytes` output bytes in a value format (the
// format codes of MonitorWindowParts.h); empty when it can. The rules are the
// engine's: values stand between blanks, commas, semicolons, "@", tabs and
// line breaks; each takes one byte (hexadecimal with or without "0x" and at
// most two digits, up to eight binary digits, a decimal whole number from
// -128 to 255, True or False), a REAL value four bytes, and the character
// format one byte a character. The text is the language document's; a value
// beyond a byte names the byte's range in its format; a text of more bytes
// than `bytes` is told with `tooLongKey`, whose %1 is the bytes the text
// holds and %2 what the place allows.
QString OutputValueFault(const QString& text, int32_t format, int32_t bytes,
                         const char* tooLongKey = "/Error/ErrValueTooMany");

// The bytes of exactly one value of a format, read by the same rules: one
// byte, four for a REAL (least significant first), the character's code in
// the character format (a character beyond Latin-1 as "?"). Nothing when the
// text holds no value, more than one, or one that does not fit.
std::optional<QByteArray> OneValueBytes(const QString& text, int32_t format);

// The key filter of an output value editor: whether a typed character is
// refused in a text of a value format, and then the user has been told what
// the format's values are made of. The hexadecimal format takes its digits
// and "0x", the binary format 0 and 1, the decimal format digits and a sign,
// REAL digits, a sign, a decimal point and an exponent; each takes a blank,
// "," or ";" between values. The Boolean and character formats take every
// character. Control characters are the caller's.
bool OutputValueKeyRefused(QChar ch, int32_t format);

// The refusal of a value typed for a tag: the language document's head
// naming the text and the tag, the form the tag's type takes (its key
// "/SlaveProperty/TagValueForm<type>", left out for a type without one), and
// `reason`, the engine's, without the name of the call it gives first. The
// tag's type is its index in the engine's table of tag types.
QString TagValueRefusalText(const QString& text, const QString& tagName, int32_t type, const QString& reason);
