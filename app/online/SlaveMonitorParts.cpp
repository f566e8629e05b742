/*
 * Turns value-format codes into the window's language texts and back, and tells from the shared
 * window state whether a visible in-place control covers a given grid row.
 */
#include "online/SlaveMonitorParts.h"

#include <QComboBox>
#include <QLineEdit>

QString SlaveMonitorState::FormatName(int32_t code) const {
  const QString* names[] = {&FormatHex, &FormatBin, &FormatBool, &FormatDec, &FormatReal, &FormatStr};
  return code >= 0 && code < 6 ? *names[code] : QString();
}

int32_t SlaveMonitorState::FormatCode(const QString& name) const {
  // Searches through FormatName, so the order of its table alone fixes both directions.
  for (int32_t code = 0; code < 6; ++code)
    if (name == FormatName(code)) return code;
  return -1;
}

bool IsUnderEditor(const SlaveMonitorGrids& g, const SlaveMonitorState& state, const QTableWidget* grid, int row) {
  // The stored row outlives the control, so it counts only while the editor or the list is
  // visible.
  if (grid == g.MSFlexGridInputModule)
    return row == state.InModuleRow && (g.txtInModule->isVisible() || g.ComboInModule->isVisible());
  if (grid == g.MSFlexGridOutputModule)
    return row == state.OutModuleRow && (g.txtOutModule->isVisible() || g.ComboOutModule->isVisible());
  if (grid == g.MSFlexGridInputTag) return row == state.InTagRow && g.txtInTag->isVisible();
  if (grid == g.MSFlexGridOutputTag) return row == state.OutTagRow && g.txtOutTag->isVisible();
  return false;
}
