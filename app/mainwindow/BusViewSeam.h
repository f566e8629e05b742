// The bus view window (one per master system) as the main window reaches it.
// The bus view class implements this interface and installs its factory
// (main.cpp); File > New asks the factory for a new, empty view. Windows
// without this interface are not bus views to the main window.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;
class TreLLAN;

class BusViewWindow {
 public:
  virtual ~BusViewWindow() = default;
  // Caption prefix of bus views ("/BusViewTitel"), set while the view loads.
  virtual QString StrBusView() const = 0;
  virtual void SetPBNo(int16_t number) = 0;
  // The view's master system number.
  virtual int16_t PBNo() const = 0;
  // False while the view still has its initial caption of fifteen blanks.
  virtual bool IsSetUp() const = 0;
  // Whether the view holds a master system.
  virtual bool HoldsMaster() const = 0;
  // Monitor mode of this view, and its Target System > Monitor command.
  virtual bool IsOnline() const = 0;
  virtual void MenuTargetSystemMonitor_Click() = 0;
  virtual void SetMonitorCommandEnabled(bool enabled) = 0;
  // Shows the station list, the list panel, the bus frames, the splitter and
  // the view's status bar of a new view.
  virtual void ShowNewViewParts() = 0;
  // Hides the module catalog list of the selected slave.
  virtual void HideModuleCatalog() = 0;
  virtual void MenuFilePrint_Click() = 0;
  virtual void MenuFilePrintPreview_Click() = 0;
  virtual void MenuTargetSystemDownloadConfiguration_Click() = 0;
};

// Makes a new bus view window (not yet shown) inside the main window; nullptr
// when no bus view class is installed.
using BusViewFactory = std::function<QWidget*(TreLLAN& main)>;
void SetBusViewFactory(BusViewFactory factory);
QWidget* MakeBusView(TreLLAN& main);
