// What the module properties dialog needs of the bus view that opened it: the
// window to centre over and the view's module list, whose rows it reads (the
// slot of a row) and whose address-range cells it rewrites, and the slave
// whose modules the list shows. ModuleListRows gives that for any module
// list; the bus view hands over its own.
#pragma once

#include <QPointer>
#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <functional>
#include <utility>

#include "dialogs/DialogEngine.h"

class QWidget;

class ModuleDialogHost {
 public:
  virtual ~ModuleDialogHost() = default;

  virtual QWidget* HostWindow() = 0;
  // The text of the first cell (the slot) of row `itemId`, counted from 1;
  // empty for a row that does not exist.
  virtual QString ModuleRowSlot(int16_t itemId) const = 0;
  // Cell `subItem` of row `itemId` (3: input range, 4: output range).
  virtual void SetModuleRowCell(int16_t itemId, int subItem, const QString& text) = 0;
  virtual QString ModuleRowCell(int16_t itemId, int subItem) const = 0;
  // Shows the list as the engine holds the slave's modules: what the dialog
  // changed (a start address, the bytes the file's defaults gave the module)
  // shows at once.
  virtual void RefreshModuleList() = 0;
  // The slave whose modules the list shows (none known: the engine's
  // current slave as the caller left it).
  virtual DialogSlave ListedSlave() const = 0;
};

// The text of a module's address cell: `length` bytes from `start` give
// "start...end", one byte its address alone, no bytes the empty text.
QString ModuleAddressText(int32_t start, int32_t length);

class ModuleListRows : public ModuleDialogHost {
 public:
  // `fillAgain` fills the list again from the engine (the owner of the list
  // does that); without it a refresh repaints the rows as they stand.
  ModuleListRows(QWidget* window, QTreeWidget* list, const DialogSlave& slave = DialogSlave(),
                 std::function<void()> fillAgain = {})
      : window_(window), list_(list), slave_(slave), fillAgain_(std::move(fillAgain)) {}

  QWidget* HostWindow() override { return window_; }
  QString ModuleRowSlot(int16_t itemId) const override;
  void SetModuleRowCell(int16_t itemId, int subItem, const QString& text) override;
  QString ModuleRowCell(int16_t itemId, int subItem) const override;
  void RefreshModuleList() override;
  DialogSlave ListedSlave() const override { return slave_; }

 private:
  QPointer<QWidget> window_;
  QPointer<QTreeWidget> list_;
  DialogSlave slave_;
  std::function<void()> fillAgain_;
};
