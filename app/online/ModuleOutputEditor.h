// The module monitor's in-place editor of output values: a press on a value
// cell of the output grid opens it over the cell and stops polling; Enter (or
// leaving it for another control) writes all output bytes of the module at
// once, the edited row from its text and the others as last read; Escape and
// scrolling the grid drop the edit. Every way of ending an edit switches polling
// on again. When the user has left the editor is the in-place editor
// service's business.
#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>

#include "services/InPlaceEditor.h"

class MonitorModifyForModules;
class QKeyEvent;

class ModuleOutputEditor : public QObject {
 public:
  explicit ModuleOutputEditor(MonitorModifyForModules& window);

  // A press on a cell of the output grid (row 0: the heading row).
  void MSFlexGridOut_MouseDown(int row, int col);
  // Closes the editor without writing and lets polling run.
  void Hide();
  // Writes the edited value with the module's other output bytes.
  void SetTextToMSFlexGridOut();

  // The grid row and column the editor was opened on.
  int OutEditRow = 1;
  int OutEditCol = 0;

  // The editor's longest text in a value format.
  static int MaxLength(int32_t format);

 private:
  void TimerOn();
  void SizeText();
  void EnterPressed();
  // The character filter of the numeric formats: true when refused.
  bool txtOut_KeyPress(QChar ch);
  // Tab: writes like Enter in the Boolean and character formats; in the
  // others it is refused like any character outside the filter.
  bool TabPressed(const QKeyEvent& key);
  bool Filtered() const;
  // The module's output bytes as the engine reads them now; empty when they
  // cannot be read.
  QByteArray OutputBytes() const;

  MonitorModifyForModules& w_;
  InPlaceEditor* editor_ = nullptr;
  bool writing_ = false;
};
