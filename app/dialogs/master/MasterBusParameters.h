// The "Busparameter" page of the master properties dialog: the exchange of
// the eleven bus parameters with the engine, the key filters and range
// checks of the nine parameter boxes, and the rotation times and watchdog
// that the engine derives from them.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "dialogs/master/MasterDialogRules.h"

class PropertyDPMaster;
class QWidget;
class ValidatingLineEdit;

class MasterBusParameters {
 public:
  explicit MasterBusParameters(PropertyDPMaster& dialog) : d_(dialog) {}

  // Wires the boxes of the page (after the controls are made) for a new
  // opening, which tells again what an earlier one told.
  void Connect();

  // Reads the engine's bus parameters into the page (the HSA box only with
  // LoadHsa) and keeps the total rotation time within its limit.
  void GetMasterBuspar(bool LoadHsa);
  // Writes the page's bus parameters where they differ from what the engine
  // holds in a field the profile keeps (the fields it computes are the
  // engine's). A taken write shows the bus times the engine holds after it (the engine
  // brings the rotation time and the watchdog in line with every write), so
  // that the next check tests against them. A refused HSA is repaired; any
  // refusal reloads the page and says the engine's reason and which values
  // went back. False when the engine refused the write.
  bool SetMasterBuspar(bool LoadHsa);
  // Whether a parameter box shows what the master holds in its field: left
  // so, the box was not changed.
  bool HoldsTheMastersValue(const ValidatingLineEdit* box) const;
  // The page's eleven fields as the engine takes them.
  QString BusParameterText() const;
  // As a parameter box is left (or Enter taken): a whole number is taken and
  // shown as the engine stores it; any other text (two numbers, a fraction,
  // a blank among the digits) is refused by name, the box shows again what
  // the master holds and keeps the focus (Cancel). An empty box is left to
  // its range check.
  bool TakesTheText(ValidatingLineEdit* box, bool& Cancel);
  int32_t RetVal = 0;

  // Writes what the user changed and shows the times the engine counts.
  // Under the user-defined profile the watchdog stays the user's unless
  // `recountUserWatchdog` (the user asked for the recalculation).
  void RecalculateTtr(bool LoadHsa, bool recountUserWatchdog = false);
  double GetWDogmSec();
  void GetDisplayWdogTime();
  void cmdRecalculate_Click();
  // The watchdog time last shown, in ms.
  double WatchdogMs() const { return watchdogMs_; }

  void txtWatchdogValue_Validate(bool& Cancel);
  void txtWatchdogValue_KeyDown(int KeyCode);
  void txtWatchdogValue_LostFocus();

  // The range check of a parameter box as it is left: a good value is
  // written to the engine at once; a value the engine takes moves the focus
  // on along the chain, a refused one goes back with the engine's reason and
  // keeps the focus in its box (Cancel).
  void RangeCheck(ValidatingLineEdit* box, bool& Cancel);
  // The range check alone: a bad value is told and corrected (Cancel); a
  // good one answers the box the focus moves on to (nullptr: none).
  QWidget* CheckValue(ValidatingLineEdit* box, bool& Cancel);
  // The key filter of a parameter box.
  void KeyFilter(ValidatingLineEdit* box, int16_t& KeyAscii);
  void txtDeltaTtr_LostFocus();
  void txtHSA_LostFocus();
  // Total Ttr labels from the Ttr label and the DeltaTtr box.
  void ShowTotalTtr();

 private:
  // The value of a box or label as the checks read it.
  static double V(const QString& text);
  // A box whose bounds do not depend on other boxes.
  struct FixedRange {
    double low;
    double high;
    const char* rangeText;
    const char* name;
    QWidget* next;
  };
  QWidget* CheckFixedRange(ValidatingLineEdit* box, const FixedRange& range, bool& Cancel);
  QWidget* CheckTslot(bool& Cancel);
  QWidget* CheckTsdrMin(bool& Cancel);
  QWidget* CheckTsdrMax(bool& Cancel);
  QWidget* CheckTqui(bool& Cancel);
  void CheckDeltaTtr(bool& Cancel);
  void ShowOutOfRange(const QString& rangeText, const QString& nameText);
  // A timing box took its value: the other timing boxes it takes out of
  // their ranges are brought to the nearest value they may take, and the
  // user is told which, each with its old and new value.
  void FollowTakenValue(ValidatingLineEdit* box);
  std::vector<std::pair<ValidatingLineEdit*, BusParField>> TimingBoxes() const;
  // Writes the page with the good value of `box`; false when the engine
  // refused it (the page then shows what the master holds, and says so).
  bool WriteTakenValue(ValidatingLineEdit* box);
  // Ttr, Total Ttr, the idle times and the watchdog as the engine holds
  // them after a write.
  void ShowHeldBusTimes();
  // Tid1 and Tid2 of the engine's bus parameter fields.
  void ShowIdleTimes(const QStringList& fields);
  // The refusal of a write with the engine's reason, after the page has
  // been reloaded: `sent` are the boxes' texts the write took from them.
  void TellRefusedWrite(const QString& reason, const std::vector<QString>& sent);
  // The total Ttr a refusal's reason names when the write was refused for
  // a total past the limit; nothing for any other reason.
  static std::optional<int64_t> TotalTtrRefused(const QString& reason);
  // The boxes whose values a refused write puts back, with their labels.
  std::vector<std::pair<ValidatingLineEdit*, const char*>> ParameterBoxes() const;
  // The recalculated watchdog stands at its bound, where the engine stops
  // it: says so.
  void TellWatchdogAtBound();
  PropertyDPMaster& d_;
  bool writing_ = false;
  double watchdogMs_ = 0;
  // The Ttr and Delta Ttr of the engine whose total above the limit was
  // last told: the engine keeps them until the next write (never, in a
  // read-only dialog), and the opening reads them several times.
  std::optional<std::pair<QString, QString>> totalTtrTold_;
};
