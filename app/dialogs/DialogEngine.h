// The engine reads and writes the property dialogs make through the transfer
// buffer: a read hands the engine the whole room (blanks) and takes the answer
// only from a result that is not negative; a write hands over the value text.
// A result of -25 has already taken the fatal path inside the binding.
#pragma once

#include <QString>

class QLineEdit;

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

// A text a dialog shows for editing, as the engine holds it and as its box
// showed it. A box keeps some texts otherwise than the engine (a text box has
// its own line ends), so OK writes back the text as read while the box still
// shows it as filled: opening a dialog and pressing OK changes nothing.
struct OpenedText {
  QString read;
  QString shown;
  bool filled = false;

  void Fill(const QString& readText, const QString& boxText) {
    read = readText;
    shown = boxText;
    filled = true;
  }
  void Clear() { *this = OpenedText(); }
  // The text to write for what the box holds now: `edited` is the box's text
  // as the engine takes it.
  QString ToWrite(const QString& boxNow, const QString& edited) const {
    return filled && boxNow == shown ? read : edited;
  }
};

// Shows a text of the project whole in a line box. A box's limit is for
// typing: a text the project already holds is never cut to it.
void ShowWhole(QLineEdit* box, const QString& text, int typingLimit);
