/*
 * Does nothing unless the main window is in monitor mode, the view is online and the picture at
 * OldIndex is a tagged slave; then passes its name, its address as text and the bus number to the
 * monitor.
 */
#include "online/SlaveMonitorCommand.h"

#include <QGuiApplication>

#include "busview/BusViewForm.h"
#include "busview/StationRecords.h"
#include "mainwindow/TreLLAN.h"
#include "online/MonitorModifyForSlave.h"

void OpenSlaveMonitor(BusViewForm& view) {
  const TreLLAN* main = TreLLAN::Instance();
  if (main == nullptr || !main->MonitorModify || !view.IsOnline()) return;
  const StationPicture* picture = view.Picture(view.OldIndex);
  if (picture == nullptr || !picture->tag || picture->tag->IsMaster()) return;
  QGuiApplication::setOverrideCursor(Qt::WaitCursor);
  MonitorModifyForSlave::GetDataForMonitorModify(picture->tag->name, QString::number(picture->tag->address), &view,
                                                 view.PBNo());
}
