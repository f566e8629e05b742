// The in-place controls of the slave monitor's grids: the format lists over
// the module grids' format cells, the value editors over the value cells
// (read-only over inputs, writing over outputs), and the writing of an edited
// output value to the slave. While one of them is open the refresh is off;
// every way of closing it switches the refresh on again. When the user has
// left a control is the in-place editor service's business.
#pragma once

#include <QObject>

#include <functional>

#include "online/SlaveMonitorParts.h"
#include "services/InPlaceEditor.h"

class QComboBox;
class QLineEdit;
class QTableWidget;
class SlaveMonitorRows;

class SlaveMonitorEditors : public QObject {
 public:
  // Opens the module monitor for the module of a module-grid row.
  using ModuleMonitorOpener = std::function<void(bool input, int row)>;

  SlaveMonitorEditors(QObject* parent, const SlaveMonitorGrids& grids, SlaveMonitorState& state, SlaveMonitorRows& rows,
                      ModuleMonitorOpener openModuleMonitor);

  // A press on a data cell of a grid (the cell is already the current one).
  void ModuleGridPressed(bool input, int row, int col);
  void TagGridPressed(bool input, int row, int col);
  // A press on a grid's heading row, or a scroll: closes its controls.
  void CloseAll();
  // A change of page closes the module grids' controls; nothing is written.
  void CloseModuleControls();

  // Applies the format list's entry to its row (the list's choice).
  void ComboClick(bool input);
  // Commits the output editors. The module value is checked first: a text
  // the module cannot take is refused with the reason and nothing is written
  // (false; the editor stays open).
  bool SetTextToMSFlexFGridOut();
  void SetTextToMsFlexGridOutTag();

  // True while an editor or format list is open.
  bool Editing() const;
  // True when an editor or format list lies over that cell.
  bool IsUnderEditor(const QTableWidget* grid, int row) const;

 private:
  void SetUpFormatList(bool input);
  void SetUpInputEditor(QLineEdit* editor);
  void SetUpOutputEditor(bool module);
  // A key in a format list other than its commit keys and Escape: Up and
  // Down step it; the keys that open its popup are its own; the rest are
  // dropped (the list would take them as a choice).
  bool ComboKeyDown(QComboBox* list, const QKeyEvent& key);
  // Moves the grid's current cell on from the row's state cell after an
  // applied format (right or Tab forward, left back).
  void MoveCurrentCell(bool input, bool forward);
  void Place(QTableWidget* grid, QWidget* control, int row, int col);
  void Open(QWidget* control);
  void Close(QWidget* control, bool focusOk);
  InPlaceEditor* EditorOf(const QWidget* control) const;
  void TimerOn();
  // The output bytes of a module of the slave (0-based slot).
  int32_t OutputBytes(int32_t slot) const;

  const SlaveMonitorGrids& grids_;
  SlaveMonitorState& state_;
  SlaveMonitorRows& rows_;
  ModuleMonitorOpener openModuleMonitor_;
  QList<InPlaceEditor*> editors_;
  bool committing_ = false;
};
