/*
 * Copies a bus view's stations, list rows, canvas and selection into plain values on construction
 * and writes them over the view again in PutBack. Pictures are matched by their index and list
 * rows by their position. PutBack works in a fixed order: added stations go, missing ones are
 * drawn again, then places, rows, counters, scrolling and at last the selection are overwritten,
 * so that later steps correct what earlier ones disturbed. It makes no PbCore call of its own, so
 * the caller puts the engine's data back first, as ScanConfiguration does.
 */
#include "busview/ShownStations.h"

#include <QScrollBar>
#include <QTreeWidget>

#include "NodeGlyph.h"
#include "busview/StationMarks.h"
#include "busview/StationRows.h"
#include "busview/StationSelection.h"

// The lists are asked isHidden, not isVisible: isHidden tells only whether the list itself was
// hidden, so the answer holds even while the window around it is not on screen.
ShownStations::ShownStations(BusViewParts& view, BusViewHost& host)
    : view_(view),
      host_(host),
      numberOfSlaves_(view.numberOfSlaves),
      selected_(host.Selection().Selected()),
      oldIndex_(view.OldIndex),
      cutCopySlaveIndex_(view.CutCopySlaveIndex),
      cutPutBack_(view.CutPutBack),
      lineX1_(view.LineX1),
      lineY1_(view.LineY1),
      lineX2_(view.LineX2),
      lineY2_(view.LineY2),
      canvasLeft_(view.InnerProfibusFrame.Left()),
      canvasTop_(view.InnerProfibusFrame.Top()),
      canvasWidth_(view.InnerProfibusFrame.Width()),
      canvasHeight_(view.InnerProfibusFrame.Height()),
      hScroll_(view.HScroll1->value()),
      vScroll_(view.VScroll1->value()),
      stationListHidden_(view.MasterListView->isHidden()),
      moduleListHidden_(view.SlaveModuleListView->isHidden()),
      moduleCatalogHidden_(view.ModulesLvAsTv->isHidden()) {
  // Picture indexes run from 1 to PicIndex and may have gaps. Tag and line are copied by value,
  // because the originals can be gone when PutBack needs them.
  for (int index = 1; index <= view.PicIndex; ++index) {
    const StationPicture* picture = host.PictureInUse(index) ? host.Picture(index) : nullptr;
    const BusLine* line = host.ProfibusLine(index);
    if (picture == nullptr || !picture->tag || line == nullptr) continue;
    pictures_[index] = Picture{*picture->tag,         picture->picturePath,   picture->glyph->BackColor(),
                               picture->box.Left(),   picture->box.Top(),     picture->box.Width(),
                               picture->box.Height(), picture->box.Visible(), *line};
  }
  const QTreeWidget* list = view.MasterListView;
  for (int i = 0; i < list->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* row = list->topLevelItem(i);
    Row kept{row->data(0, kRowRecordRole), row->data(0, kRowKindRole), {}};
    for (int cell = 0; cell < list->columnCount(); ++cell) kept.cells.push_back(row->text(cell));
    rows_.push_back(std::move(kept));
  }
}

void ShownStations::DrawAgain(int index, const Picture& kept) {
  // The station takes its own index back: the view gives no other station
  // an index once used, and whoever named the station by it finds it again.
  if (index > view_.PicStrArray.size()) return;
  // Picture index counts from 1 and the array from 0: picture 3 is entry 2. The check above keeps
  // the write inside the array.
  view_.PicStrArray[index - 1] = QLatin1Char('1');
  host_.LoadStation(index);
  const QString title = kept.tag.IsMaster() ? MasterPictureTitle(kept.tag.address, kept.tag.name)
                                            : SlavePictureTitle(kept.tag.address, kept.tag.name);
  host_.DressStation(index, title, kept.picturePath, kept.tag, kept.tag.name, kept.backColor);
}

void ShownStations::PutRowsBack() {
  QTreeWidget* list = view_.MasterListView;
  // The shorter of the two lists ends the loop: rows added since stay untouched, and rows removed
  // since are not made again.
  for (int i = 0; i < list->topLevelItemCount() && i < static_cast<int>(rows_.size()); ++i) {
    QTreeWidgetItem* row = list->topLevelItem(i);
    const Row& kept = rows_[static_cast<size_t>(i)];
    if (row->data(0, kRowRecordRole) != kept.record) row->setData(0, kRowRecordRole, kept.record);
    if (row->data(0, kRowKindRole) != kept.kind) row->setData(0, kRowKindRole, kept.kind);
    for (int cell = 0; cell < static_cast<int>(kept.cells.size()); ++cell)
      if (row->text(cell) != kept.cells[static_cast<size_t>(cell)])
        row->setText(cell, kept.cells[static_cast<size_t>(cell)]);
  }
}

void ShownStations::PutBack() {
  // The stations the command added go, each with its picture and line.
  for (int index = 1; index <= view_.PicIndex; ++index) {
    // An index in use but not kept belongs to a station added since. With 1 to 4 kept and PicIndex
    // now 6, pictures 5 and 6 go. PicIndex itself is not set back, so used indexes stay used.
    if (!host_.PictureInUse(index) || pictures_.count(index) != 0) continue;
    host_.Selection().Forget(static_cast<int16_t>(index));
    host_.UnloadStation(index);
  }
  // A station drawn again passes through the same placing as one that stayed, since DrawAgain sets
  // neither its box nor its line.
  for (const auto& [index, kept] : pictures_) {
    if (!host_.PictureInUse(index)) DrawAgain(index, kept);
    StationPicture* picture = host_.Picture(index);
    BusLine* line = host_.ProfibusLine(index);
    if (picture == nullptr || line == nullptr) continue;
    // Arranging after each step may have moved the stations that stayed.
    picture->box.Set(kept.left, kept.top, kept.width, kept.height);
    picture->box.SetVisible(kept.visible);
    if (picture->glyph) picture->glyph->setBackColor(kept.backColor);
    *line = kept.line;
  }
  PutRowsBack();
  // Written after the stations are unloaded and drawn, so that anything those calls did to these
  // values is overwritten.
  view_.numberOfSlaves = numberOfSlaves_;
  view_.CutCopySlaveIndex = cutCopySlaveIndex_;
  view_.CutPutBack = cutPutBack_;
  view_.LineX1 = lineX1_;
  view_.LineY1 = lineY1_;
  view_.LineX2 = lineX2_;
  view_.LineY2 = lineY2_;
  // The canvas gets its size before the scroll bars are arranged, and they are arranged before
  // their values are set: a QScrollBar cuts a value to its range, so 300 set while the maximum is
  // 100 would stay at 100.
  view_.InnerProfibusFrame.Set(canvasLeft_, canvasTop_, canvasWidth_, canvasHeight_);
  host_.ArrangeScrollBars();
  view_.HScroll1->setValue(hScroll_);
  view_.VScroll1->setValue(vScroll_);
  // The scroll bars move the canvas as they are set: it stands as it stood.
  view_.InnerProfibusFrame.Set(canvasLeft_, canvasTop_, canvasWidth_, canvasHeight_);
  host_.UpdateLines();
  host_.UpdateTargetSystemCommands();

  // The selected station may be one drawn again above, so selecting waits until pictures and rows
  // stand. OldIndex and the hidden states follow, so that they win over whatever selecting did to
  // them.
  host_.Selection().Select(selected_);
  if (host_.PictureInUse(oldIndex_)) view_.OldIndex = oldIndex_;
  view_.MasterListView->setHidden(stationListHidden_);
  view_.SlaveModuleListView->setHidden(moduleListHidden_);
  view_.ModulesLvAsTv->setHidden(moduleCatalogHidden_);
  host_.Marks().Renew();
}
