#include "busview/ModuleCatalogList.h"

#include <QTreeWidget>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/ModuleList.h"
#include "busview/StationEngine.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/ListViewHelpers.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

void ModuleCatalogList::ModulesLvAsTv_DblClick() {
  ModuleList& list = host_.Modules();
  QTreeWidgetItem* picked =
      view_.ModulesLvAsTvItem > 0 ? view_.ModulesLvAsTv->topLevelItem(view_.ModulesLvAsTvItem - 1) : nullptr;
  const int targetRow = view_.SlaveModuleLVItemInd;
  QTreeWidgetItem* target = list.Row(targetRow);
  if (targetRow <= 0 || list.RowCount() == 0 || target == nullptr || picked == nullptr || picked->text(0).isEmpty())
    return;
  const int top = list.FirstVisibleRow();
  const QStringList fields = picked->data(0, Qt::UserRole).toString().split(QLatin1Char('@'));
  const auto gsdModule = static_cast<int32_t>(fields.size() >= 2 ? LeadingNumber(fields[1]) : 0);
  const int32_t slot = ModuleList::SlotOf(target).value_or(0);

  // The module goes to the slave the list shows, from its own GSD file, even
  // when another window changed the engine's selection since the catalog
  // was filled.
  PbCore& core = PbCore::Instance();
  if (const std::optional<StationTag> station = list.SelectedStation(); station && !station->IsMaster()) {
    core.PBCORE_SetActiveSlave(view_.pbNo, station->address);
    core.PBCORE_SetCurrentGSD_GetTreeViewPath(station->gsdFile);
  }
  const int32_t rc = core.PBCORE_AddSlaveModule(slot + 1, gsdModule);
  if (rc < 0) {
    if (EngineFailedFatally(rc)) return;
    if (rc == PBCORE_ERR_DPR_NO_SPACE || rc == PBCORE_ERR_USER_PRM_TOO_LONG)
      ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_AddSlaveModule"));
    else
      MsgBox(ErrorDef_WithEngineReason(LngText("/Error/ErrAddSlaveModule")), MsgCritical + MsgOkOnly,
             LngText("/Error/ErrorGeneral"));
    return;
  }
  list.Rebuild();
  list.ScrollRowToTop(top);
  list.SelectRow(targetRow);
  view_.SlaveModuleLVItemInd = 0;
  if (view_.SlaveModuleListView->isEnabled()) view_.SlaveModuleListView->setFocus(Qt::OtherFocusReason);
  // The focus may not move (a window in the background): the catalog goes all the same.
  PutAway();
  if (view_.SlaveModuleLVTopRow > 0) {
    list.ScrollRowToTop(view_.SlaveModuleLVTopRow);
    view_.SlaveModuleLVTopRow = 0;
  }
}

void ModuleCatalogList::ModulesLvAsTv_GotFocus() {
  view_.ModulesLvAsTvItem = 0;
}

void ModuleCatalogList::ModulesLvAsTv_ItemClick(int row) {
  view_.ModulesLvAsTvItem = static_cast<int16_t>(row);
}

void ModuleCatalogList::ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Button;
  (void)Shift;
  LvHitTestInfo hit;
  HitTest(view_.ModulesLvAsTv, X, Y, hit);
  view_.ModulesLvAsTvItem = static_cast<int16_t>(hit.item >= 0 ? hit.item + 1 : 0);
}

void ModuleCatalogList::ModulesLvAsTv_LostFocus() {
  if (view_.SlaveModuleListView->isVisible()) view_.SlaveModuleListView->setFocus(Qt::OtherFocusReason);
  PutAway();
}

void ModuleCatalogList::PutAway() {
  QTreeWidget* catalog = view_.ModulesLvAsTv;
  // The window's focus, also while a message box or another window is in
  // front: the window gives it back when it comes to the front again.
  const QWidget* held = catalog->window()->focusWidget();
  if (held != nullptr && (held == catalog || catalog->isAncestorOf(held))) {
    QWidget* list = view_.SlaveModuleListView;
    QWidget* back = list->isVisible() && list->isEnabled() ? list : view_.InnerProfibusFrameWidget;
    back->setFocus(Qt::OtherFocusReason);
  }
  catalog->hide();
}
