// The module monitor's in-place editor of output values: a press on a value
// cell of the output grid opens it over the cell and stops polling; Enter (or
// leaving it) writes all output bytes of the module at once, Escape drops the
// edit. Every way of ending an edit switches polling on again.
#pragma once

#include <QObject>

#include <cstdint>

class MonitorModifyForModules;

class ModuleOutputEditor : public QObject {
 public:
  explicit ModuleOutputEditor(MonitorModifyForModules& window);

  // A press on a cell of the output grid (row 0: the heading row).
  void MSFlexGridOut_MouseDown(int row, int col);
  // Hides the editor without writing and lets polling run.
  void Hide();
  // Writes the edited value with the module's other output values.
  void SetTextToMSFlexGridOut();

  // The grid row and column the editor was opened on.
  int OutEditRow = 1;
  int OutEditCol = 0;

  // The editor's longest text in a value format.
  static int MaxLength(int32_t format);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void TimerOn();
  void SizeText();
  void EnterPressed();

  MonitorModifyForModules& w_;
  bool writing_ = false;
};
