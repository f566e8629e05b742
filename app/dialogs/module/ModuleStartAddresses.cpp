/*
 * Keeps three views of a module's input and output start address in step: the engine's, the dialog
 * boxes and the calling view's row. Load fills the ranges, the editors' Commit passes typed text
 * to Validate, and Restore moves a changed range back. The engine decides each time: the start it
 * reports goes into the range first and is then shown through ShowStart. The slave is selected
 * before the engine is called, since the calls name only the module number.
 */
#include "dialogs/module/ModuleStartAddresses.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>

#include "dialogs/module/ModuleDialogHost.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/ErrorDef.h"
#include "services/InPlaceEditor.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/PbCore.h"
#include "services/TrellanXml.h"

namespace {

struct DirectionItems {
  int setOperation;
  int getOperation;
  const char* readError;
  const char* refusedFirstLine;
  const char* restoreError;
  int rowCell;
};

// Indexed by Direction, so the input entry must stay first and the output entry second.
constexpr DirectionItems kItems[2] = {
    {INPUT_DPR_SET, INPUT_DPR_GET, "/Error/ErrGetInputAddr", "/Error/ErrInvalidInputAddr1",
     "/Error/ErrRestoreInputAddr", 3},
    {OUTPUT_DPR_SET, OUTPUT_DPR_GET, "/Error/ErrGetOutputAddr", "/Error/ErrInvalidOutputAddr1",
     "/Error/ErrRestoreOutputAddr", 4},
};

void Inform(const QString& text, const char* titleKey) {
  MsgBox(text, MsgInformation, LngText(titleKey));
}

}  // namespace

ModuleStartAddresses::ModuleStartAddresses(const ModuleAddressBoxes& boxes, const ModuleOpening& opening)
    : boxes_(boxes), opening_(opening) {
  for (Direction d : {Input, Output}) MakeEditor(d);
}

void ModuleStartAddresses::MakeEditor(Direction d) {
  QLineEdit* box = StartBox(d);
  auto* editor = new InPlaceEditor(box, this);
  editors_[d] = editor;
  editor->SetOpensOnFocus(true);
  // Escape is the dialog's Cancel.
  editor->SetEscapeDrops(false);
  editor->SetCommitKeys({Qt::Key_Return, Qt::Key_Tab, Qt::Key_Backtab});
  TakesTypedCharactersOnly(box, KeyFilterKind::Number);
  // NumberPressed signals a refused character by leaving its code at 0; any other code lets the
  // character through.
  editor->RefuseChar = [this, d](QChar ch) {
    auto keyAscii = static_cast<int16_t>(ch.unicode());
    NumberPressed(keyAscii);
    if (keyAscii != 0) return false;
    // Ready to be typed over.
    StartBox(d)->selectAll();
    return true;
  };
  editor->KeyDown = [this, d](const QKeyEvent& key) { return StartKey(d, key); };
  editor->PasteAllowed = [](const QString& text) { return PasteAllowed(text); };
  editor->Commit = [this, d](const InPlaceEditor::Exit& how) {
    // Validate itself moves the focus to OK, so the focus must be set after it: Enter in the input
    // box then ends in the output box when that one is enabled.
    if (how.IsKey(Qt::Key_Return)) {
      Validate(d);
      if (d == Input && boxes_.start[Output]->isEnabled())
        boxes_.start[Output]->setFocus();
      else
        boxes_.ok->setFocus();
    } else if (how.by == InPlaceEditor::Exit::By::Key || StartBox(d)->isModified()) {
      // Tab validates and leaves the focus on OK; a box whose text the user
      // did not touch holds what the engine holds.
      Validate(d);
    }
    return true;
  };
}

QLineEdit* ModuleStartAddresses::StartBox(Direction d) const {
  return boxes_.start[d];
}

QLineEdit* ModuleStartAddresses::LengthBox(Direction d) const {
  return boxes_.length[d];
}

QLineEdit* ModuleStartAddresses::EndBox(Direction d) const {
  return boxes_.end[d];
}

int32_t ModuleStartAddresses::ModuleNo() const {
  return opening_.ModuleNo();
}

// The result counts only when `ok` comes back true; a slave that cannot be selected is handled
// like a refused read.
int32_t ModuleStartAddresses::EngineStart(Direction d, bool* ok) const {
  int32_t start = 0;
  const int32_t rc = opening_.slave.Select()
                         ? PbCore::Instance().PBCORE_GetSetModuleDPRBase(ModuleNo(), kItems[d].getOperation, &start)
                         : PBCORE_ERR_NO_ELEMENT;
  if (ok != nullptr) *ok = rc >= 0;
  return start;
}

void ModuleStartAddresses::Load() {
  // Starting from empty ranges means that a slave that cannot be selected leaves both lengths 0,
  // and both directions show blank boxes.
  for (Range& r : ranges_) r = Range{};
  int32_t in = 0;
  int32_t out = 0;
  if (opening_.slave.Select()) PbCore::Instance().PBCORE_AnalyzeModuleCfgData(ModuleNo(), &in, &out);
  ranges_[Input].length = in;
  ranges_[Output].length = out;
  for (Direction d : {Input, Output}) {
    Range& r = ranges_[d];
    if (r.length == 0) {
      StartBox(d)->clear();
      LengthBox(d)->clear();
      EndBox(d)->clear();
      continue;
    }
    bool ok = false;
    const int32_t start = EngineStart(d, &ok);
    if (ok)
      r.start = start;
    else
      Inform(LngText(kItems[d].readError), "/Error/ErrorGeneral");
    // After a failed read both values are 0, so Restore sees no move and writes nothing.
    r.original = r.start;
    StartBox(d)->setText(QString::number(r.start));
    LengthBox(d)->setText(QString::number(r.length));
    EndBox(d)->setText(QString::number(static_cast<int64_t>(r.start) + r.length - 1));
    // An unmodified box is not validated when the focus merely leaves it.
    StartBox(d)->setModified(false);
  }
}

void ModuleStartAddresses::ShowStart(Direction d, int32_t start) {
  QLineEdit* box = StartBox(d);
  box->setText(QString::number(start));
  box->setModified(false);
  const int32_t length = ranges_[d].length;
  EndBox(d)->setText(QString::number(static_cast<int64_t>(start) + length - 1));
  if (ModuleDialogHost* host = opening_.host) {
    host->SetModuleRowCell(opening_.itemId, kItems[d].rowCell, ModuleAddressText(start, length));
    host->RefreshModuleList();
  }
}

void ModuleStartAddresses::Validate(Direction d) {
  // Message boxes and the focus change to OK take the focus from the start box, which can commit
  // it again; `validating_` stops that second pass.
  if (opening_.readOnly || validating_ || !opening_.slave.Select()) return;
  validating_ = true;
  Range& r = ranges_[d];
  PbCore& core = PbCore::Instance();
  // Text that yields no int32 value counts as a request for address 0.
  const int32_t requested = ToInt32(RoundHalfEven(LeadingNumber(StartBox(d)->text()))).value_or(0);
  // With the range at 7, a typed "007" is only rewritten as "7".
  if (requested == r.start) {
    // The range stays where it is: nothing is written.
    if (StartBox(d)->text() != QString::number(r.start)) ShowStart(d, r.start);
    StartBox(d)->setModified(false);
    if (boxes_.ok->isVisible()) boxes_.ok->setFocus();
    validating_ = false;
    return;
  }
  int32_t place = requested;
  // `place` goes in as the requested address and comes back as the engine leaves it; after success
  // it is taken as the new start.
  const int32_t rc = core.PBCORE_GetSetModuleDPRBase(ModuleNo(), kItems[d].setOperation, &place);
  bool moved = rc >= 0;
  if (rc == PBCORE_ERR_DPR_ADDRESS_TAKEN) {
    const int answer = MsgBox(LngText(kItems[d].refusedFirstLine) + QLatin1Char('\r') +
                                  LngText(d == Input ? "/Error/ErrInvalidInputAddr2" : "/Error/ErrInvalidOutputAddr2"),
                              MsgYesNo | MsgQuestion, LngText("/Error/ErrSetDPRAddr"));
    // The slave is selected again because the question ran its own event loop in between. The
    // second call sends what the first left in `place`, not the typed number.
    if (answer == MsgAnsYes && opening_.slave.Select()) {
      const int32_t placed = core.PBCORE_GetSetModuleDPRBase(ModuleNo(), kItems[d].setOperation, &place);
      moved = placed >= 0;
      // The free place proposed was refused all the same: the range stays
      // where it was, and the user is told why.
      if (!moved && placed != PBCORE_ERR_ENGINE_EXCEPTION)
        ErrorDef_RefusalMessage(placed, QStringLiteral("PBCORE_GetSetModuleDPRBase"));
    }
  } else if (rc == PBCORE_ERR_DPR_NO_SPACE) {
    // There is no place to propose: nothing to ask, only to tell.
    Inform(LngText(kItems[d].refusedFirstLine) + QLatin1Char('\r') + LngText("/Error/ErrNoDPRSpace"),
           "/Error/ErrSetDPRAddr");
  } else if (rc < 0 && rc != PBCORE_ERR_ENGINE_EXCEPTION) {
    ErrorDef_RefusalMessage(rc, QStringLiteral("PBCORE_GetSetModuleDPRBase"));
  }
  // The box shows where the engine holds the range now, which after a
  // refusal may be a place an earlier entry of this opening chose.
  bool ok = moved;
  // After a refusal `place` may hold a proposal the user declined. With the range at 10, a request
  // for 20 and a proposal of 24 answered with No, reading the engine again brings back 10.
  if (!moved) place = EngineStart(d, &ok);
  // If the engine cannot be read either, the last known start stays and is shown.
  if (ok) r.start = place;
  ShowStart(d, r.start);
  if (boxes_.ok->isVisible()) boxes_.ok->setFocus();
  validating_ = false;
}

bool ModuleStartAddresses::Restore(Direction d) {
  Range& r = ranges_[d];
  // A direction without data, or one that never moved, counts as restored without an engine call.
  if (r.length == 0 || r.original == r.start) return true;
  int32_t place = r.original;
  const int32_t rc = opening_.slave.Select()
                         ? PbCore::Instance().PBCORE_GetSetModuleDPRBase(ModuleNo(), kItems[d].setOperation, &place)
                         : PBCORE_ERR_NO_ELEMENT;
  if (rc >= 0) {
    r.start = r.original;
    ShowStart(d, r.start);
    return true;
  }
  // The range did not go back, so `r.start` follows the engine and `original` stays, which lets a
  // later call try again.
  bool ok = false;
  const int32_t now = EngineStart(d, &ok);
  if (ok) r.start = now;
  ShowStart(d, r.start);
  Inform(LngText(kItems[d].restoreError), "/Error/ErrorGeneral");
  return false;
}

bool ModuleStartAddresses::PasteAllowed(const QString& text) {
  if (text.isEmpty()) return false;
  // Zero needs its own test because the conversion below also gives 0 for text it cannot use; "00"
  // is therefore refused.
  if (text == QLatin1String("0")) return true;
  return ToInt16(RoundHalfEven(LeadingNumber(text))).value_or(0) != 0;
}

// Returning true marks the key as handled here; other keys are left to the editor.
bool ModuleStartAddresses::StartKey(Direction d, const QKeyEvent& event) {
  if (event.matches(QKeySequence::SelectAll)) {
    StartBox(d)->selectAll();
    return true;
  }
  return false;
}
