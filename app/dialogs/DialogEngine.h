// The engine reads and writes the property dialogs make through the transfer
// buffer: a read hands the engine the whole room (blanks) and takes the answer
// only from a result that is not negative; a write hands over the value text.
// A result of -25 has already taken the fatal path inside the binding.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The dialogs show the texts they edit with ShowWhole.
#include "services/TextBound.h"

// The whole room of the transfer buffer, as blanks, for a call that answers.
QString TransferRoom();

// The text of the transfer buffer when the last call's result is not
// negative, else nullopt.
std::optional<QString> AnswerOf(int32_t result);

// The slave a dialog works on. The engine answers most slave calls for its
// one current slave, and other windows move that while a dialog is open: in
// monitor mode the bus view reads every station's diagnosis four times a
// second, and each read makes that station the current one. A dialog makes
// its own slave current again before each of its engine calls on it.
class DialogSlave {
 public:
  DialogSlave() = default;
  DialogSlave(int32_t pbNo, int32_t address) : pbNo_(pbNo), address_(address) {}

  // Makes the slave the engine's current slave and its GSD file the current
  // GSD entry. False when the engine has no such slave: the current slave is
  // then another one, which the caller must neither read nor change. A slave
  // that is not known (made without an address: a dialog whose caller names
  // none) leaves the engine's current slave as the caller made it: true.
  bool Select() const;

  int32_t PBNo() const { return pbNo_; }
  int32_t Address() const { return address_; }
  bool Known() const { return address_ >= 0; }

 private:
  int32_t pbNo_ = 0;
  int32_t address_ = -1;
};

// Selects `slave` (DialogSlave::Select). A part that was given no slave (an
// editor filled from the current slave alone) keeps the engine's current
// slave, which counts as selected.
bool SelectSlave(const DialogSlave* slave);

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
