// The engine reads and writes the property dialogs make through the transfer
// buffer: a read hands the engine the whole room (blanks) and takes the answer
// only from a result that is not negative; a write hands over the value text.
// A result of -25 has already taken the fatal path inside the binding.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The whole room of the transfer buffer, as blanks, for a call that answers.
QString TransferRoom();

// The text of the transfer buffer when the last call's result is not
// negative, else nullopt.
std::optional<QString> AnswerOf(int32_t result);

std::optional<QString> ReadSlaveProperty(int32_t id);
int32_t WriteSlaveProperty(int32_t id, const QString& value);
std::optional<QString> ReadGsdProperty(int32_t id);
std::optional<QString> ReadMasterProperty(int32_t pbNo, int32_t id);

// Joins "@"-separated fields of a flag set from check states ("1" / "0").
QString JoinFlags(const QList<bool>& flags);
