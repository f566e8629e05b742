// The texts of the module monitor's grids: the values of an engine answer,
// one per grid row, and the text that writes a module's outputs after one
// row of its output grid was edited.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>

// The values of a module read: the answer's first `length` characters (all
// of it for a length of 0 or less); in the character format one value a
// character, in the others the pieces between ";". A closing ";" ends the
// last value and starts none.
QStringList ModuleValueList(const QString& answer, int32_t length, int32_t format);

// The bytes of an engine answer in the hexadecimal format ("0x12;0x34").
QByteArray ModuleAnswerBytes(const QString& answer, int32_t length);

// The text that writes all of a module's output bytes after an edit of one
// row: `bytes` are the module's outputs as last read; the edited row (from 1:
// byte `row`, in the REAL format the four bytes from 4 x row - 3 on) takes
// `rowBytes`, cut at the module's end. The rows the user did not edit go as
// the bytes they are, never as the text a format shows for them (a Boolean
// row shows any byte but 0 as True, a REAL row four decimals): the text is
// hexadecimal, one value a byte.
QString ModuleWriteText(QByteArray bytes, int row, int32_t format, const QByteArray& rowBytes);
