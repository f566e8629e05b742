// The rows of the slave monitor's four grids: the module walk that lays them
// out once when the window opens, and the refresh that rewrites their value
// and state cells at every tick. The refresh works from the row model the walk
// built, so a module the walk left out can never shift the rows after it.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>

class QTableWidget;
struct SlaveMonitorGrids;
struct SlaveMonitorState;

class SlaveMonitorRows {
 public:
  // One tag row: the tag's number in its module's list, its grid row and
  // its type (the index in the engine's table of tag types).
  struct TagRow {
    int32_t tagNo = 0;
    int row = 0;
    int32_t type = 0;
  };
  // One direction of a module: its module-grid row (0: none) and tag rows.
  struct Half {
    int row = 0;
    QList<TagRow> tags;
  };
  struct Module {
    int32_t slot = 0;  // 0-based; the engine's module number is slot + 1
    QString name;
    Half in;
    Half out;
  };

  SlaveMonitorRows(const SlaveMonitorGrids& grids, SlaveMonitorState& state) : grids_(grids), state_(state) {}

  // Fills the grids once and records the rows (the window's set-up).
  void Walk();
  // Rewrites the value and state cells of every recorded row.
  void Refresh();
  // Empties the state words of every recorded row: the module's answer is
  // overdue, so the values shown are not current.
  void ShowNotCurrent();

  const QList<Module>& Modules() const { return modules_; }
  // The module index (0-based) of a row of a module grid or an output tag
  // grid row; -1 when the row belongs to no module.
  int32_t ModuleOfInRow(int row) const;
  int32_t ModuleOfOutRow(int row) const;
  int32_t ModuleOfOutTagRow(int row) const;
  int32_t TagNoOfOutTagRow(int row) const;
  int32_t TypeOfOutTagRow(int row) const;

  // Writes a row's value and state cells by a read's result and slave state.
  // Module rows and tag rows differ only in what an unknown state does.
  void WriteRow(QTableWidget* grid, int row, int valueCol, int32_t result, int32_t state, const QString& value,
                bool moduleRow, bool atSetUp);

 private:
  void WalkHalf(Module& module, bool input, int32_t bytes, int& moduleRow, int& tagRow);
  void RefreshHalf(const Module& module, bool input);

  const SlaveMonitorGrids& grids_;
  SlaveMonitorState& state_;
  QList<Module> modules_;
};
