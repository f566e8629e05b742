#include "busview/BusGraphicInput.h"

#include <QAction>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>
#include <QTreeWidget>

#include "busview/BusCanvas.h"
#include "busview/BusViewForm.h"
#include "busview/BusViewKeys.h"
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

void BusGraphicInput::InnerProfibusFrame_KeyDown(const KeyStroke& Key) {
  if (view_.ActiveIndex == 0) return;

  if (Key.command == BusViewKey::ToCatalog) {
    if (TreLLAN* main = TreLLAN::Instance()) main->FocusDeviceCatalog();
  } else if (Key.command == BusViewKey::ToLists) {
    if (view_.SlaveModuleListViewBox.Visible())
      view_.SlaveModuleListView->setFocus(Qt::ShortcutFocusReason);
    else if (view_.MasterListViewBox.Visible())
      view_.MasterListView->setFocus(Qt::ShortcutFocusReason);
  }

  // The arrow keys scroll whatever the modifiers; the scroll bar's change
  // handler moves the canvas.
  QScrollBar* h = view_.HScroll1;
  QScrollBar* v = view_.VScroll1;
  if (Key.key == Qt::Key_Right && view_.HScroll1Box.Visible()) {
    h->setValue(h->maximum() < h->value() + kScrollStep ? h->maximum() : h->value() + kScrollStep);
  } else if (Key.key == Qt::Key_Left && view_.HScroll1Box.Visible()) {
    if (h->value() > kScrollStep)
      h->setValue(h->value() - kScrollStep);
    else if (h->value() != 0)
      h->setValue(0);
  } else if (Key.key == Qt::Key_Up && view_.VScroll1Box.Visible()) {
    v->setValue(0);
  } else if (Key.key == Qt::Key_Down && view_.VScroll1Box.Visible()) {
    v->setValue(v->maximum());
  }

  if (Key.command == BusViewKey::Open && host_.PictureInUse(view_.ActiveIndex)) {
    if (!MonitorModeOn() || Key.CtrlAlone())
      host_.ProfibusPicPopUpObjectProperty_Click();
    else
      host_.ProfibusPicPopUpOnlineProperty_Click();
  }
}

void BusGraphicInput::InnerProfibusFrame_KeyUp(const KeyStroke& Key) {
  // Where no station is selected (the one cut from here was pasted
  // elsewhere), the canvas has no station commands; its paste is the one
  // its popup offers.
  if (view_.ActiveIndex == 0) {
    if (Key.command != BusViewKey::Paste || MonitorModeOn() || view_.KeyReentrant || !PasteOffered()) return;
    ReentryGuard guard(view_.KeyReentrant);
    if (host_.Window().focusWidget() != view_.InnerProfibusFrameWidget) return;
    view_.PastePosY = kKeyPasteY;
    view_.PastePosX = kKeyPasteX;
    host_.ProfibusPicPopUpPaste_Click();
    return;
  }

  // Stepping through the stations works in monitor mode too.
  if (Key.command == BusViewKey::NextStation || Key.command == BusViewKey::PreviousStation) {
    const int16_t next = GetNextDeviceIndex(Key.command == BusViewKey::NextStation ? 0 : -1);
    if (next == 0) return;
    view_.OldIndex = view_.ActiveIndex;
    host_.NodeGlyph_GotFocus(next);
    host_.MoveInnerProfibusFrameToSlave(next);
  }
  if (MonitorModeOn()) return;

  // A key that comes up while a command's box or dialog is open runs nothing.
  if (view_.KeyReentrant) return;
  ReentryGuard guard(view_.KeyReentrant);
  if (host_.Window().focusWidget() != view_.InnerProfibusFrameWidget && !Key.AltAlone()) return;

  if (view_.ActiveIndex > 0) {
    if (host_.PictureInUse(view_.ActiveIndex)) {
      if (Key.command == BusViewKey::Delete)
        host_.ProfibusPicPopUpDelete_Click();
      else if (Key.command == BusViewKey::Copy)
        host_.ProfibusPicPopUpCopy_Click();
      else if (Key.command == BusViewKey::Cut)
        host_.ProfibusPicPopUpCut_Click();
    }
    if (Key.command == BusViewKey::Paste) {
      view_.PastePosY = kKeyPasteY;
      view_.PastePosX = kKeyPasteX;
      host_.ProfibusPicPopUpPaste_Click();
    }
  }
}

void BusGraphicInput::NodeGlyph_KeyUp(int16_t Index, const KeyStroke& Key) {
  // The key acts on this picture's station: the focus makes it the selected
  // one, also when it was the picture selected last.
  if (host_.Selection().Selected() != Index) view_.OldIndex = 0;
  host_.NodeGlyph_GotFocus(Index);
  if (Key.command == BusViewKey::Delete) {
    host_.ProfibusPicPopUpDelete_Click();
  } else if (Key.command == BusViewKey::Copy) {
    if (Index != view_.MasterIndex) {
      view_.CutNodeGlyph = false;
      host_.ProfibusPicPopUpCopy_Click();
    }
  } else if (Key.command == BusViewKey::Paste) {
    if (Index != view_.MasterIndex) host_.ProfibusPicPopUpPaste_Click();
  } else if (Key.command == BusViewKey::Cut) {
    host_.ProfibusPicPopUpCut_Click();
  }
}

void BusGraphicInput::NodeGlyph_MouseDown(int16_t Index, int16_t Button, int16_t Shift, float X, float Y) {
  (void)Shift;
  host_.Selection().PictureMousePressed();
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
  for (const char* name : {"ProfibusPicPopUpCut", "ProfibusPicPopUpCopy", "ProfibusPicPopUpDelete",
                           "ProfibusPicPopUpReplace", "ProfibusPicPopUpObjectProperty", "ProfibusPicPopUpLine1",
                           "ProfibusPicPopUpOnlineProperty", "ProfibusPicPopUpLine2"})
    ShowMenuItem(&host_.Window(), name, false);

  const bool paste = PasteOffered();
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpPaste", paste);

  view_.PastePosX = X;
  view_.PastePosY = Y;
  if (!paste) return;
  ShowMenuItem(&host_.Window(), "ProfibusPicPopUpArrangeIcons", false);
  host_.ShowPicPopUp();
}

bool BusGraphicInput::PasteOffered() const {
  // A station marked by cut or copy in any named bus view can be pasted here.
  bool pastePossible = false;
  for (BusViewForm* other : WindowRegistry::Instance().OfType<BusViewForm>())
    pastePossible = pastePossible || (other->IsSetUp() && other->Clipboard().Mark() != 0);
  return view_.NumberOfMaster == 1 && pastePossible;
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
