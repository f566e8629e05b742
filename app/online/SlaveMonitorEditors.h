// The in-place controls of the slave monitor's grids: the format lists over
// the module grids' format cells, the value editors over the value cells
// (read-only over inputs, writing over outputs), and the writing of an edited
// output value to the slave. While one of them is open the refresh is off;
// every way of closing it switches the refresh on again.
#pragma once

#include <QObject>

#include <functional>

#include "online/SlaveMonitorParts.h"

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

  // Applies the format list's entry to its row (the list's choice).
  void ComboClick(bool input);
  // Commits the output editors.
  void SetTextToMSFlexFGridOut();
  void SetTextToMsFlexGridOutTag();

  // True when an editor or format list lies over that cell.
  bool IsUnderEditor(const QTableWidget* grid, int row) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A key in a format list; true when the list took it.
  bool ComboKeyDown(bool input, QComboBox* list, int key);
  // Moves the grid's current cell on from the row's state cell after an
  // applied format (right or Tab forward, left back).
  void MoveCurrentCell(bool input, bool forward);
  void Place(QTableWidget* grid, QWidget* control, int row, int col);
  void Close(QWidget* control, bool focusOk);
  void TimerOn();

  const SlaveMonitorGrids& grids_;
  SlaveMonitorState& state_;
  SlaveMonitorRows& rows_;
  ModuleMonitorOpener openModuleMonitor_;
  bool committing_ = false;
};
