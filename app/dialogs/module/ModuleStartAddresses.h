// The two start addresses on the module data page of the module properties
// dialog: where the module's input and output ranges lie in the master
// module's dual-port memory. A typed address goes to the engine when its box
// is left (or on Enter or Tab); the engine places the range there or refuses,
// usually with a free place to propose. Whatever happens, the box, the end
// address and the bus view's module row show where the engine holds the range.
#pragma once

#include <QObject>

#include <array>
#include <cstdint>

#include "dialogs/DialogEngine.h"

class InPlaceEditor;
class ModuleDialogHost;
class QKeyEvent;
class QLineEdit;
class QWidget;

// The opening of the module dialog that the addresses belong to.
struct ModuleOpening {
  bool readOnly = false;
  // The module's row (from 1) in the calling view's module list.
  int16_t itemId = 0;
  int16_t moduleIndex = 0;
  ModuleDialogHost* host = nullptr;
  // The slave of the module, selected before each engine call on it.
  DialogSlave slave;
  // The engine's number of the module.
  int32_t ModuleNo() const { return moduleIndex + 1; }
};

// The boxes of the module data page, per direction (input, output).
struct ModuleAddressBoxes {
  std::array<QLineEdit*, 2> start{};
  std::array<QLineEdit*, 2> length{};
  std::array<QLineEdit*, 2> end{};
  // Where the focus goes after the last box.
  QWidget* ok = nullptr;
};

class ModuleStartAddresses : public QObject {
  Q_OBJECT

 public:
  enum Direction { Input = 0, Output = 1 };
  struct Range {
    int32_t length = 0;
    int32_t start = 0;
    // Where the range lay when the dialog opened (set for a direction with data).
    int32_t original = 0;
  };

  ModuleStartAddresses(const ModuleAddressBoxes& boxes, const ModuleOpening& opening);

  // The opening: lengths from the module's configuration, the start address
  // of each direction with data (a failed read is reported), and the boxes.
  void Load();
  // Sends the typed address of a direction to the engine and shows the
  // result; nothing in read-only mode.
  void Validate(Direction direction);
  // Cancel: a moved range goes back to where it was at opening. False when
  // the engine refused (the user is told; the boxes show where it is).
  bool Restore(Direction direction);

  const Range& Of(Direction direction) const { return ranges_[direction]; }
  // The engine's current start of a direction, or nullopt when it will not
  // say.
  int32_t EngineStart(Direction direction, bool* ok) const;

 private:
  QLineEdit* StartBox(Direction direction) const;
  QLineEdit* LengthBox(Direction direction) const;
  QLineEdit* EndBox(Direction direction) const;
  int32_t ModuleNo() const;
  // The box, the end box and the module row from `start`.
  void ShowStart(Direction direction, int32_t start);
  // The box's in-place editor: digits and control keys; Enter, Tab and
  // leaving the box validate.
  void MakeEditor(Direction direction);
  // Ctrl+A in a start box; true when handled.
  bool StartKey(Direction direction, const QKeyEvent& event);
  // Whether a paste of `text` goes in: a number does, anything else inserts
  // nothing; the clipboard stays as it is.
  static bool PasteAllowed(const QString& text);

  ModuleAddressBoxes boxes_;
  const ModuleOpening& opening_;
  std::array<Range, 2> ranges_{};
  std::array<InPlaceEditor*, 2> editors_{};
  bool validating_ = false;
};
