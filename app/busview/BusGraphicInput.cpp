#include "busview/BusGraphicInput.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/KeyCodes.h"
#include "busview/MonitorMode.h"
#include "busview/StationClipboard.h"
#include "busview/StationSelection.h"
#include "mainwindow/TreLLAN.h"
#include "project/ProjectWorkflow.h"
#include "services/Conversions.h"
#include "services/WindowRegistry.h"

namespace {

// One arrow key scrolls by one station's step.
constexpr int kScrollStep = 660;
// Where a station pasted with the keyboard goes on the canvas.
constexpr double kKeyPasteX = 3500;
constexpr float kKeyPasteY = 1500;

// Resets the flag on every way out of a key command.
class ReentryGuard {
 public:
  explicit ReentryGuard(bool& flag) : flag_(flag) { flag_ = true; }
  ~ReentryGuard() { flag_ = false; }
  ReentryGuard(const ReentryGuard&) = delete;
  ReentryGuard& operator=(const ReentryGuard&) = delete;

 private:
  bool& flag_;
};

}  // namespace

void BusGraphicInput::InnerProfibusFrame_KeyDown(int16_t KeyCode, int16_t Shift) {
  if (view_.ActiveIndex == 0) return;

  if (KeyCode == kKeyG && Shift == kCtrl) {
    if (TreLLAN* main = TreLLAN::Instance(); main != nullptr && main->GSDTreeView != nullptr)
      main->GSDTreeView->setFocus(Qt::ShortcutFocusReason);
  } else if (KeyCode == kKeyL && Shift == kCtrl) {
    if (view_.SlaveModuleListViewBox.Visible())
      view_.SlaveModuleListView->setFocus(Qt::ShortcutFocusReason);
    else if (view_.MasterListViewBox.Visible())
      view_.MasterListView->setFocus(Qt::ShortcutFocusReason);
  }

  // The arrow keys scroll whatever the modifiers; the scroll bar's change
  // handler moves the canvas.
  QScrollBar* h = view_.HScroll1;
  QScrollBar* v = view_.VScroll1;
  if (KeyCode == kKeyRight && view_.HScroll1Box.Visible()) {
    h->setValue(h->maximum() < h->value() + kScrollStep ? h->maximum() : h->value() + kScrollStep);
  } else if (KeyCode == kKeyLeft && view_.HScroll1Box.Visible()) {
    if (h->value() > kScrollStep)
      h->setValue(h->value() - kScrollStep);
    else if (h->value() != 0)
      h->setValue(0);
  } else if (KeyCode == kKeyUp && view_.VScroll1Box.Visible()) {
    v->setValue(0);
  } else if (KeyCode == kKeyDown && view_.VScroll1Box.Visible()) {
    v->setValue(v->maximum());
  }

  if (KeyCode == kKeyEnter && host_.PictureInUse(view_.ActiveIndex)) {
    if (!MonitorModeOn() || Shift == kCtrl)
      host_.ProfibusPicPopUpObjectProperty_Click();
    else
      host_.ProfibusPicPopUpOnlineProperty_Click();
  }
}

void BusGraphicInput::InnerProfibusFrame_KeyUp(int16_t KeyCode, int16_t Shift) {
  if (view_.ActiveIndex == 0) return;

  // Stepping through the stations works in monitor mode too.
  if (KeyCode == kKeyD && (Shift == kCtrl || Shift == kCtrlShift)) {
    const int16_t next = GetNextDeviceIndex(Shift == kCtrl ? 0 : -1);
    if (next == 0) return;
    view_.OldIndex = view_.ActiveIndex;
    host_.NodeGlyph_GotFocus(next);
    host_.MoveInnerProfibusFrameToSlave(next);
  }
  if (MonitorModeOn()) return;

  // A key that comes up while a command's box or dialog is open runs nothing.
  if (view_.KeyReentrant) return;
  ReentryGuard guard(view_.KeyReentrant);
  if (host_.Window().focusWidget() != view_.InnerProfibusFrameWidget && Shift != kAlt) return;

  if (view_.ActiveIndex > 0) {
    if (host_.PictureInUse(view_.ActiveIndex)) {
      if (KeyCode == kKeyDelete)
        host_.ProfibusPicPopUpDelete_Click();
      else if (KeyCode == kKeyC && Shift == kCtrl)
        host_.ProfibusPicPopUpCopy_Click();
      else if (KeyCode == kKeyX && Shift == kCtrl)
        host_.ProfibusPicPopUpCut_Click();
    }
    if (KeyCode == kKeyV && Shift == kCtrl) {
      view_.PastePosY = kKeyPasteY;
      view_.PastePosX = kKeyPasteX;
      host_.ProfibusPicPopUpPaste_Click();
    }
  }
}

void BusGraphicInput::NodeGlyph_KeyUp(int16_t Index, int16_t KeyCode, int16_t Shift) {
  // The key acts on this picture's station: the focus makes it the selected
  // one, also when it was the picture selected last.
  if (host_.Selection().Selected() != Index) view_.OldIndex = 0;
  host_.NodeGlyph_GotFocus(Index);
  if (KeyCode == kKeyDelete) {
    host_.ProfibusPicPopUpDelete_Click();
  } else if (KeyCode == kKeyC && Shift == kCtrl) {
    if (Index != view_.MasterIndex) {
      view_.CutNodeGlyph = false;
      host_.ProfibusPicPopUpCopy_Click();
    }
  } else if (KeyCode == kKeyV && Shift == kCtrl) {
    if (Index != view_.MasterIndex) host_.ProfibusPicPopUpPaste_Click();
  } else if (KeyCode == kKeyX && Shift == kCtrl) {
    host_.ProfibusPicPopUpCut_Click();
  }
}

void BusGraphicInput::NodeGlyph_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  if (Index != view_.MasterIndex) view_.SetMaster = false;

  if (const StationPicture* picture = host_.Picture(Index); picture != nullptr && picture->tag) {
    const bool master = picture->tag->IsMaster();
    ShowMenuItem(&host_.Window(), "ProfibusPicPopUpOpenTVOnDevice", !master);
    ShowMenuItem(&host_.Window(), "ProfibusPicPopUpLine3", !master);
    ShowMenuItem(&host_.Window(), "ProfibusPicPopUpScanNetwork", master && !view_.IsOnlineFlag);
  }

  view_.GlyphMouseDownX = 0;
  view_.GlyphMouseDownY = 0;
  if (!view_.MenuOptionArrangeIconEverOn->isChecked() && Button == 1) {
    view_.GlyphMouseDownX = X;
    view_.GlyphMouseDownY = Y;
  }

  // The press selects the station at once: focus events do not reach a
  // picture of an inactive window, and the selection must not wait for them.
  host_.NodeGlyph_GotFocus(Index);
}

void BusGraphicInput::InnerProfibusFrame_MouseUp(int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  if (MonitorModeOn() || Button != 2) return;

  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpArrangeIcons", true);
  for (const char* name :
       {"ProfibusPicPopUpCut", "ProfibusPicPopUpCopy", "ProfibusPicPopUpDelete", "ProfibusPicPopUpObjectProperty",
        "ProfibusPicPopUpLine1", "ProfibusPicPopUpOnlineProperty", "ProfibusPicPopUpLine2"})
    ShowMenuItem(&host_.Window(), name, false);

  // A station marked by cut or copy in any named bus view can be pasted here.
  bool pastePossible = false;
  for (BusViewForm* other : WindowRegistry::Instance().OfType<BusViewForm>())
    pastePossible = pastePossible || (other->IsSetUp() && other->Clipboard().Mark() != 0);
  const bool paste = view_.NumberOfMaster == 1 && pastePossible;
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpPaste", paste);

  view_.PastePosX = X;
  view_.PastePosY = Y;
  if (!paste) return;
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpArrangeIcons", false);
  host_.ShowPicPopUp();
}

void BusGraphicInput::NodeGlyph_OLEStartDrag(int16_t Index, QMimeData* Data, int* AllowedEffects) {
  if (Data == nullptr || AllowedEffects == nullptr) return;
  Data->clear();
  *AllowedEffects = 2;
  const StationPicture* picture = host_.Picture(Index);
  Data->setText(picture != nullptr && picture->tag ? picture->tag->Join() : QString());
}

int16_t BusGraphicInput::GetNextDeviceIndex(int16_t Direction) {
  const QStringList addresses = GetPBAdressesSorted(view_.pbNo);
  if (view_.ActiveIndex == 0 || !host_.PictureInUse(view_.ActiveIndex)) return 0;
  const StationPicture* active = host_.Picture(view_.ActiveIndex);
  if (active == nullptr || !active->tag || addresses.isEmpty()) return 0;

  const auto sameAddress = [](const QString& text, int32_t address) {
    const QString trimmed = text.trimmed();
    return !trimmed.isEmpty() && trimmed == QString::number(address);
  };
  qsizetype c = -1;
  for (qsizetype i = 0; i < addresses.size() && c < 0; ++i) {
    if (sameAddress(addresses[i], active->tag->address)) c = i;
  }
  if (c < 0) return 0;
  const qsizetype m = addresses.size() - 1;
  const QString target =
      Direction == 0 ? addresses[c < m ? c + 1 : 0].trimmed() : addresses[c > 0 ? c - 1 : 0].trimmed();

  for (int i = 1; i <= view_.PicIndex; ++i) {
    const StationPicture* picture = host_.PictureInUse(i) ? host_.Picture(i) : nullptr;
    if (picture != nullptr && picture->tag && QString::number(picture->tag->address) == target)
      return static_cast<int16_t>(i);
  }
  return 0;
}
