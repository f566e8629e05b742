// The texts of the module monitor's grids: the values of an engine answer,
// one per grid row, and the text that writes a module's outputs from the
// rows of its output grid.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The values of a module read: the answer's first `length` characters (all
// of it for a length of 0 or less); in the character format one value a
// character, in the others the pieces between ";". A closing ";" ends the
// last value and starts none.
QStringList ModuleValueList(const QString& answer, int32_t length, int32_t format);

// The text that writes all of a module's `outputLength` bytes: `rows` are the
// output grid's value cells from row 1 on (the edited one included). One byte
// or less: the edited text alone. The character format sends exactly one
// character a byte, an empty cell as code 0; the other formats join the
// cells with ";" (empty cells are empty fields, which the engine skips).
QString ModuleWriteText(const QStringList& rows, int32_t outputLength, int32_t format, const QString& editedText);
