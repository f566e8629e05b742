// User parameter bytes as they cross the engine's interface: every byte as
// three decimal digits followed by "@" ("018@000@255@"); the engine's answer
// leaves out the last "@". The user reads and types them in hexadecimal.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

QString ByteListString(const QList<uint8_t>& bytes);
// The bytes of an answer; a field without a decimal digit ends the list.
QList<uint8_t> ParseByteListString(const QString& text);

// A byte as the list shows it: two upper-case hexadecimal digits.
QString ByteCellText(uint8_t value);
// A typed byte: one or more hexadecimal digits with a value of 0 to 255;
// nullopt for an empty text, another character or a larger value.
std::optional<uint8_t> ParseByteCell(const QString& text);
