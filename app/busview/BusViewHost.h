// The bus view window as its collaborators reach it: the window's own
// operations (its station pictures and bus lines, its layout and commands)
// and the collaborators that own its other concerns. The window implements
// it and hands it, with its widgets and state (BusViewParts), to each
// collaborator it creates.
#pragma once

#include <QString>

#include <cstdint>

#include "busview/BusViewParts.h"

class NetworkScanCaller;
class StationMarks;
class StationWindowView;
struct KeyStroke;

class BusViewHost {
 public:
  virtual ~BusViewHost() = default;

  // The window itself: the parent of menus and dialogs, its frame and title.
  virtual QWidget& Window() = 0;
  // False while the view still has its initial caption.
  virtual bool IsSetUp() const = 0;
  // The window's inner size and outer height in twips.
  virtual int ScaleWidth() const = 0;
  virtual int ScaleHeight() const = 0;
  virtual int OuterHeight() const = 0;

  // ---- Station pictures and bus lines ----
  virtual NodeGlyph* LoadStation(int index) = 0;
  virtual void UnloadStation(int index) = 0;
  virtual bool PictureInUse(int index) const = 0;
  virtual StationPicture* Picture(int index) = 0;
  virtual const StationPicture* Picture(int index) const = 0;
  virtual BusLine* ProfibusLine(int index) = 0;
  virtual NodeGlyph* NodeGlyphAt(int index) const = 0;
  virtual void DressStation(int index, const QString& title, const QString& pictureFile, const StationTag& tag,
                            const QString& name, uint32_t backColor) = 0;
  virtual void UpdateLines() = 0;
  virtual void GrowInnerFrame(double neededWidth, double neededHeight) = 0;
  virtual void SetCanvasColor(uint32_t color) = 0;
  virtual void ArrangeIcons(int16_t StartIndex = 2) = 0;
  virtual void ArrangeScrollBars() = 0;
  virtual void MoveInnerProfibusFrameToSlave(int32_t index) = 0;
  virtual int16_t GetNextDeviceIndex(int16_t Direction = 0) = 0;

  // ---- Selection ----
  virtual void ActiveNodeGlyph(int16_t Index) = 0;
  virtual void ShowOthersUnselected(int index) = 0;
  virtual void NodeGlyph_GotFocus(int16_t Index) = 0;
  virtual void NodeGlyph_Click(int index) = 0;
  virtual void GetData_SlaveModuleListView(int32_t address, const QString& gsdFileName) = 0;

  // ---- Placing stations ----
  virtual void GetDataFromTV(const QString& myTransferData, int16_t BusAddress) = 0;
  virtual void SetDragedDevicesToInnerProfibusFrame(const QString& Data, float X, float Y, int16_t BusAddress) = 0;
  virtual bool AddMasterStation(const QString& gsdFile, float X, float Y, int16_t BusAddress) = 0;
  virtual void AddSlaveToBusView(int32_t address, const QString& gsdFile, const QString& slaveName, float x,
                                 float y) = 0;
  virtual int16_t CopySlaveToBusView(int16_t Address) = 0;
  virtual void SetMasterAddress(int32_t NewAddress) = 0;

  // ---- Commands ----
  virtual void UpdateTargetSystemCommands() = 0;
  virtual void HideModuleCatalog() = 0;
  virtual void LeaveMonitorMode() = 0;
  virtual void MenuProfibusObjectProperty_Click() = 0;
  virtual void MenuToolsGSDViewer_Click() = 0;
  virtual void MenuTargetSystemScanNetwork_Click() = 0;
  virtual void MenuTargetSystemMonitor_Click() = 0;
  virtual void MenuTargetSystemDownloadConfiguration_Click() = 0;
  virtual void ProfibusPicPopUpObjectProperty_Click() = 0;
  virtual void ProfibusPicPopUpOnlineProperty_Click() = 0;
  virtual void ProfibusPicPopUpDelete_Click() = 0;
  virtual void ProfibusPicPopUpCopy_Click() = 0;
  virtual void ProfibusPicPopUpCut_Click() = 0;
  virtual void ProfibusPicPopUpPaste_Click() = 0;
  // Deletes the station of a picture that need not be the selected one.
  virtual void DeleteStation(int16_t index) = 0;
  virtual void ShowPicPopUp() = 0;
  virtual void ShowModulePopUp() = 0;
  virtual void ShowMasterLVPopUp() = 0;

  // ---- The list controls' events, as the window's handlers take them ----
  virtual void InnerProfibusFrame_KeyUp(const KeyStroke& Key) = 0;
  virtual void SlaveModuleListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) = 0;
  virtual int SlaveModuleListView_OLEDragOver(const QString& text, int offered, int16_t Shift, float X, float Y,
                                              bool leaving) = 0;
  virtual void SlaveModuleListView_OLEDragDrop(const QString& text, int16_t Shift, float X, float Y) = 0;
  virtual void ModuleLVPopUpMenuObjectProperty_Click() = 0;
  virtual void ModulesLvAsTv_DblClick() = 0;
  virtual void ModulesLvAsTv_GotFocus() = 0;
  virtual void ModulesLvAsTv_ItemClick(int row) = 0;
  virtual void ModulesLvAsTv_MouseDown(int16_t Button, int16_t Shift, float X, float Y) = 0;
  virtual void ModulesLvAsTv_LostFocus() = 0;
  virtual void MasterListView_ItemClick(QTreeWidgetItem* Item) = 0;
  virtual void MasterListView_DblClick() = 0;
  virtual void MasterListView_KeyDown(const KeyStroke& Key) = 0;
  virtual void MasterListView_KeyUp(const KeyStroke& Key) = 0;
  virtual void MasterListView_MouseDown(int16_t Button, int16_t Shift, float X, float Y) = 0;
  virtual void MasterListView_MouseUp(int16_t Button, int16_t Shift, float X, float Y) = 0;
  virtual void MasterListView_OLEStartDrag(QMimeData* Data, int* AllowedEffects) = 0;
  virtual void MasterListView_OLEDragOver(const QMimeData& Data, int* Effect, int16_t Shift, float X, float Y) = 0;
  virtual void MasterListView_OLEDragDrop(const QMimeData& Data, int16_t Shift, float X, float Y) = 0;

  // ---- The collaborators that own the window's other concerns ----
  virtual ModuleList& Modules() const = 0;
  virtual MonitorMode& Monitor() const = 0;
  virtual StationSelection& Selection() const = 0;
  virtual StationMarks& Marks() const = 0;
  virtual ModulePopup& ModuleMenu() = 0;
  virtual SlaveDialogLink& SlaveDialog() = 0;
  virtual ProfibusMenu& Profibus() = 0;
  virtual StationMoving& Moving() = 0;
  virtual StationClipboard& Clipboard() = 0;
  // What a station's or module's window reaches of the view.
  virtual StationWindowView& StationWindowsView() = 0;
  // What the network scan reads of the view.
  virtual NetworkScanCaller& ScanCaller() = 0;
};
