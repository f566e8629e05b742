#include "dialogs/master/MasterBusParameters.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <optional>

#include "dialogs/master/MasterDialogRules.h"
#include "dialogs/master/PropertyDPMaster.h"
#include "pbcore.h"
#include "services/Conversions.h"
#include "services/KeyFilters.h"
#include "services/MessageBoxes.h"
#include "services/OutsideText.h"
#include "services/TrellanXml.h"
#include "services/ValidatingLineEdit.h"

namespace {

// A number as the checks write it back: whole numbers without a point.
QString Plain(double value) {
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15)
    return QString::number(static_cast<int64_t>(value));
  return QString::number(value, 'g', 15);
}

}  // namespace

double MasterBusParameters::V(const QString& text) {
  return LeadingNumber(text);
}

void MasterBusParameters::Connect() {
  PropertyDPMaster& d = d_;
  totalTtrTold_.reset();
  watchdogMs_ = 0;
  for (ValidatingLineEdit* box : {d.txtTslot, d.txtTsdrMin, d.txtTsdrMax, d.txtTqui, d.txtTset, d.txtDeltaTtr, d.txtGap,
                                  d.txtRetryLimit, d.txtHSA}) {
    // A box left as it was, holding what the master holds, is neither
    // checked nor written: passing the focus through changes nothing.
    box->Validate = [this, box](bool& cancel) {
      if (TakesTheText(box, cancel) && !HoldsTheMastersValue(box)) RangeCheck(box, cancel);
    };
    box->KeyPress = [this, box](int16_t& key) { KeyFilter(box, key); };
    // A paste goes in as the same text typed would, and is judged with it
    // when the box is left: a fraction or two numbers refused by name, a
    // whole number taken whatever its size.
    TakesTypedCharactersOnly(box, KeyFilterKind::Number);
  }
  QObject::connect(d.txtDeltaTtr, &ValidatingLineEdit::LostFocus, &d, [this] {
    if (!HoldsTheMastersValue(d_.txtDeltaTtr)) txtDeltaTtr_LostFocus();
  });
  QObject::connect(d.txtHSA, &ValidatingLineEdit::LostFocus, &d, [this] {
    if (!HoldsTheMastersValue(d_.txtHSA)) txtHSA_LostFocus();
  });
  d.txtWatchdogValue->Validate = [this](bool& cancel) {
    if (TakesTheText(d_.txtWatchdogValue, cancel) && !HoldsTheMastersValue(d_.txtWatchdogValue))
      txtWatchdogValue_Validate(cancel);
  };
  d.txtWatchdogValue->KeyPress = [](int16_t& key) { NumberPressed(key); };
  TakesTypedCharactersOnly(d.txtWatchdogValue, KeyFilterKind::Number);
  QObject::connect(d.txtWatchdogValue, &ValidatingLineEdit::KeyDown, &d,
                   [this](int key, Qt::KeyboardModifiers) { txtWatchdogValue_KeyDown(key); });
  QObject::connect(d.txtWatchdogValue, &ValidatingLineEdit::LostFocus, &d, [this] {
    if (!HoldsTheMastersValue(d_.txtWatchdogValue)) txtWatchdogValue_LostFocus();
  });
  QObject::connect(d.cmdRecalculate, &QPushButton::clicked, &d, [this] { cmdRecalculate_Click(); });
}

// ---- The engine's bus parameter text ----

bool MasterBusParameters::HoldsTheMastersValue(const ValidatingLineEdit* box) const {
  const PropertyDPMaster& d = d_;
  const std::pair<const ValidatingLineEdit*, BusParField> fields[] = {{d.txtTslot, FieldTslot},
                                                                      {d.txtTsdrMin, FieldTsdrMin},
                                                                      {d.txtTsdrMax, FieldTsdrMax},
                                                                      {d.txtTqui, FieldTqui},
                                                                      {d.txtTset, FieldTset},
                                                                      {d.txtGap, FieldGap},
                                                                      {d.txtRetryLimit, FieldRetryLimit},
                                                                      {d.txtHSA, FieldHSA},
                                                                      {d.txtDeltaTtr, FieldDeltaTtr},
                                                                      {d.txtWatchdogValue, FieldWatchdog}};
  const auto found =
      std::find_if(std::begin(fields), std::end(fields), [box](const auto& f) { return f.first == box; });
  if (found == std::end(fields) || !d.DataLoaded) return false;
  const MasterEngine::Read held = d_.Engine.Get(PBMASTER_BUSPAR);
  if (!held.IsReply()) return false;
  const QStringList f = held.text.split(QLatin1Char('@'));
  if (f.size() < kBusParFields) return false;
  const std::optional<double> shown = ParseNumber(box->text().trimmed());
  const std::optional<double> master = ParseNumber(f[found->second].trimmed());
  return shown && master && *shown == *master;
}

bool MasterBusParameters::TakesTheText(ValidatingLineEdit* box, bool& Cancel) {
  PropertyDPMaster& d = d_;
  const QString text = box->text().trimmed();
  // An empty box takes the lowest value its range check gives it.
  if (!d.DataLoaded || d.ReadOnlyMode || text.isEmpty()) return true;
  const std::optional<double> value = ParseNumber(text);
  if (value && *value == std::floor(*value) && std::fabs(*value) < 1e15) {
    // The box shows the number as the engine stores it.
    if (box->text() != Plain(*value)) box->setText(Plain(*value));
    return true;
  }
  // Two numbers, a fraction or a blank among the digits: the engine would
  // store another number than the box shows. The text is refused by name,
  // and the box shows again what the master holds.
  const MasterEngine::Read held = d.Engine.Get(PBMASTER_BUSPAR);
  const QStringList fields = held.IsReply() ? held.text.split(QLatin1Char('@')) : QStringList();
  QString label;
  std::optional<BusParField> field;
  for (const auto& [parameter, key] : ParameterBoxes())
    if (parameter == box) label = LngText(key);
  const std::pair<const ValidatingLineEdit*, BusParField> known[] = {
      {d.txtTslot, FieldTslot},         {d.txtTsdrMin, FieldTsdrMin}, {d.txtTsdrMax, FieldTsdrMax},
      {d.txtTqui, FieldTqui},           {d.txtTset, FieldTset},       {d.txtGap, FieldGap},
      {d.txtRetryLimit, FieldRetryLimit}, {d.txtHSA, FieldHSA},     {d.txtDeltaTtr, FieldDeltaTtr},
      {d.txtWatchdogValue, FieldWatchdog}};
  for (const auto& [parameter, f] : known)
    if (parameter == box) field = f;
  const QString stored = field && fields.size() > *field ? fields[*field].trimmed() : QString();
  if (!stored.isEmpty()) box->setText(stored);
  QString name = label;
  if (name.endsWith(QLatin1Char(':'))) name.chop(1);
  MsgBox(LngText("/Error/ErrBusParamNotWhole").arg(label, text, box->text()), MsgExclamation,
         LngText("/Error/ErrorValueParameter") + QLatin1Char(' ') + name);
  box->selectAll();
  Cancel = true;
  return false;
}

QString MasterBusParameters::BusParameterText() const {
  const PropertyDPMaster& d = d_;
  return BuildBusParameterString({d.txtTslot->text(), d.txtTsdrMin->text(), d.txtTsdrMax->text(), d.txtTqui->text(),
                                  d.txtTset->text(), d.txtGap->text(), d.txtRetryLimit->text(), d.txtHSA->text(),
                                  d.txtDeltaTtr->text(), d.lblTtrValue->text(), d.txtWatchdogValue->text()},
                                 d.BusParFields);
}

void MasterBusParameters::GetMasterBuspar(bool LoadHsa) {
  PropertyDPMaster& d = d_;
  const MasterEngine::Read read = d.Engine.Get(PBMASTER_BUSPAR);
  RetVal = read.rc;
  if (read.rc < 0) return;
  if (read.IsReply()) d.BusParFields = read.text.split(QLatin1Char('@'));
  const QStringList& f = d.BusParFields;
  if (f.size() < kBusParFields) return;
  d.txtTslot->setText(f[FieldTslot]);
  d.txtTsdrMin->setText(f[FieldTsdrMin]);
  d.lblTrdyValue->setText(d.txtTsdrMin->text());
  d.txtTsdrMax->setText(f[FieldTsdrMax]);
  d.txtTqui->setText(f[FieldTqui]);
  d.txtTset->setText(f[FieldTset]);
  d.txtGap->setText(f[FieldGap]);
  d.txtRetryLimit->setText(f[FieldRetryLimit]);
  if (LoadHsa) d.txtHSA->setText(f[FieldHSA]);
  d.txtDeltaTtr->setText(f[FieldDeltaTtr]);
  d.lblTtrValue->setText(f[FieldTtr]);

  const double ttr = V(d.lblTtrValue->text());
  if (ttr + V(d.txtDeltaTtr->text()) > static_cast<double>(kTotalTtrLimit)) {
    // Told once for the values the engine holds, however often they are read.
    const std::pair<QString, QString> held{f[FieldTtr], f[FieldDeltaTtr]};
    if (totalTtrTold_ != held) {
      totalTtrTold_ = held;
      ShowOutOfRange(QStringLiteral(" (0 - %1)").arg(kTotalTtrLimit), QStringLiteral(" Total Ttr"));
    }
    d.txtDeltaTtr->setText(Plain(static_cast<double>(kTotalTtrLimit) - ttr));
  }
  d.lblTotalTtrValue->setText(Plain(ttr + V(d.txtDeltaTtr->text())));
  ShowIdleTimes(f);
  if (!d.UserDefinedReload && d.GetSelectedProfile() == UserDefined) d.txtWatchdogValue->setText(f[FieldWatchdog]);
  if (d.DataLoaded && d.GetBaudrateKBit() > 0)
    d.lblTotalTtrValueMs->setText(
        PropertyDPMaster::RegionalTwoDecimals(V(d.lblTotalTtrValue->text()) / d.GetBaudrateKBit()));
}

bool MasterBusParameters::SetMasterBuspar(bool LoadHsa) {
  PropertyDPMaster& d = d_;
  const MasterEngine::Read held = d.Engine.Get(PBMASTER_BUSPAR);
  if (d.GetSelectedProfile() == MultiMasterDP && held.IsReply()) {
    d.BusParFields = held.text.split(QLatin1Char('@'));
    if (d.BusParFields.size() >= kBusParFields && LoadHsa) d.txtHSA->setText(d.BusParFields[FieldHSA]);
  }
  const QString value = BusParameterText();
  // Only a value the user changed is written: a box left unchanged, a page
  // turned or a list left leaves the master as it is, and a write that
  // changes nothing the master keeps would still count its bus times anew
  // (without the timing of a station whose GSD file is missing). At a rate
  // the list cannot show every field counts.
  const int profile = d.lstBaudrate->currentRow() >= 0 ? d.GetSelectedProfile() : -1;
  // Showing what a write left (the watchdog time among it) comes back here:
  // that is no second write.
  if (writing_ || (held.IsReply() && !BusParametersChange(value, held.text, profile))) {
    RetVal = 0;
    return true;
  }
  writing_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{writing_};
  RetVal = d.Engine.Set(PBMASTER_BUSPAR, value);
  if (RetVal >= 0) {
    if (!d.ReadOnlyMode) ShowHeldBusTimes();
    return true;
  }
  if (RetVal == PBCORE_ERR_ENGINE_EXCEPTION) return false;
  if (RetVal == PBCORE_ERR_HSA_TOO_LOW) {
    if (d.DataLoaded) d.Box("/Error/ErrChangeMMDPHSA", "/Error/ErrorGeneral", MsgInformation);
    int32_t hsa = 0;
    d.Engine.HighestAddressInUse(d.GetSelectedProfile() == MultiMasterDP, hsa);
    d.Engine.SetMasterHSA(hsa);
    d.txtHSA->setText(QString::number(hsa));
    GetMasterBuspar(false);
  } else {
    // The reason is the refused write's: taken before the reload asks more.
    const QString reason = d.Engine.FailureReason();
    std::vector<QString> sent;
    for (const auto& [box, label] : ParameterBoxes()) sent.push_back(box->text());
    GetMasterBuspar(false);
    TellRefusedWrite(reason, sent);
  }
  return false;
}

std::vector<std::pair<ValidatingLineEdit*, const char*>> MasterBusParameters::ParameterBoxes() const {
  const PropertyDPMaster& d = d_;
  return {{d.txtTslot, "/MasterProperty/LblTslot"},     {d.txtTsdrMin, "/MasterProperty/LblTsdrMin"},
          {d.txtTsdrMax, "/MasterProperty/LblTsdrMax"}, {d.txtTqui, "/MasterProperty/LblTqui"},
          {d.txtTset, "/MasterProperty/LblTset"},       {d.txtDeltaTtr, "/MasterProperty/LblDeltaTtr"},
          {d.txtGap, "/MasterProperty/LblGap"},         {d.txtRetryLimit, "/MasterProperty/LblRetrylimit"},
          {d.txtHSA, "/MasterProperty/LblHSA"},         {d.txtWatchdogValue, "/MasterProperty/LblWatchdog"}};
}

std::optional<int64_t> MasterBusParameters::TotalTtrRefused(const QString& reason) {
  if (!reason.contains(QLatin1String("Ttr"), Qt::CaseInsensitive)) return std::nullopt;
  // The engine names the total with its parts and the limit; no part alone
  // passes the limit, so the largest number past it is the total.
  static const QRegularExpression number(QStringLiteral("\\d+"));
  int64_t largest = -1;
  for (const QRegularExpressionMatch& m : number.globalMatch(reason)) {
    bool whole = false;
    const qlonglong n = m.captured().toLongLong(&whole);
    if (whole) largest = std::max<int64_t>(largest, n);
  }
  if (largest <= kTotalTtrLimit) return std::nullopt;
  return largest;
}

void MasterBusParameters::TellRefusedWrite(const QString& reason, const std::vector<QString>& sent) {
  const QChar cr(13);
  QString text = LngText("/Error/ErrChangeBusParam");
  // A total past the limit is the user's values meeting a limit, as the
  // page's own check of Delta Ttr tells it: said with the page's words and
  // as a warning, not as the engine's failure.
  const std::optional<int64_t> total = TotalTtrRefused(reason);
  if (total)
    text += QString(cr) + cr +
            LngText("/Error/ErrBusParamTotalTtr")
                .arg(d_.lblTotalTtr->text(), QString::number(*total), d_.lblBitTime[0]->text(),
                     QString::number(kTotalTtrLimit));
  else if (!reason.isEmpty())
    text += QString(cr) + cr + ReadableBeginning(reason);
  QStringList back;
  const std::vector<std::pair<ValidatingLineEdit*, const char*>> boxes = ParameterBoxes();
  for (size_t i = 0; i < boxes.size() && i < sent.size(); ++i) {
    const QString now = boxes[i].first->text();
    // A value the user wrote otherwise ("012") but the master holds alike
    // did not go back.
    if (now == sent[i] || (V(now) == V(sent[i]) && !now.trimmed().isEmpty())) continue;
    back << LngText("/Error/ErrBusParamValueBack").arg(LngText(boxes[i].second), now, ReadableBeginning(sent[i]));
  }
  if (!back.isEmpty()) text += QString(cr) + cr + LngText("/Error/ErrBusParamWentBack") + cr + back.join(cr);
  if (total)
    MsgBox(text, MsgExclamation, LngText("/Error/WarningTitel"));
  else
    MsgBox(text, MsgInformation, LngText("/Error/ErrorGeneral"));
}

void MasterBusParameters::ShowHeldBusTimes() {
  PropertyDPMaster& d = d_;
  const MasterEngine::Read read = d.Engine.Get(PBMASTER_BUSPAR);
  if (!read.IsReply()) return;
  const QStringList f = read.text.split(QLatin1Char('@'));
  if (f.size() < kBusParFields) return;
  d.BusParFields = f;
  const double ttr = V(f[FieldTtr]);
  d.lblTtrValue->setText(Plain(ttr));
  d.lblTotalTtrValue->setText(Plain(ttr + V(f[FieldDeltaTtr])));
  d.txtWatchdogValue->setText(f[FieldWatchdog].trimmed());
  ShowIdleTimes(f);
  if (d.lstBaudrate->currentRow() < 0 || d.GetBaudrateKBit() <= 0) return;
  d.lblTotalTtrValueMs->setText(
      PropertyDPMaster::RegionalTwoDecimals(V(d.lblTotalTtrValue->text()) / d.GetBaudrateKBit()));
  GetDisplayWdogTime();
}

void MasterBusParameters::ShowIdleTimes(const QStringList& f) {
  // The engine makes the idle times anew of the fields it holds with every
  // write, as the recalculation shows them: Tid1 of the quiet and setup
  // times, Tid2 the largest station delay.
  d_.lblTid1Value->setText(Plain(35 + 2 * V(f[FieldTset]) + V(f[FieldTqui])));
  d_.lblTid2Value->setText(Plain(V(f[FieldTsdrMax])));
}

// ---- Rotation times and watchdog ----

void MasterBusParameters::RecalculateTtr(bool LoadHsa, bool recountUserWatchdog) {
  PropertyDPMaster& d = d_;
  const int16_t profile = d.GetSelectedProfile();
  if (!d.ReadOnlyMode && (profile == DPFMSMaster || profile == MultiMasterDP || profile == UserDefined))
    SetMasterBuspar(LoadHsa);
  if (d.ReadOnlyMode) {
    // Nothing is recalculated for a master that may not be changed: the page
    // shows the times the master holds.
    if (d.BusParFields.size() >= kBusParFields) {
      d.Calc.ttr = static_cast<uint32_t>(V(d.BusParFields[FieldTtr]));
      d.Calc.totalTtr = static_cast<uint32_t>(V(d.BusParFields[FieldTtr]) + V(d.BusParFields[FieldDeltaTtr]));
      d.Calc.watchdog = static_cast<uint32_t>(V(d.BusParFields[FieldWatchdog]));
      d.Calc.tid1 = static_cast<uint32_t>(35 + 2 * V(d.txtTset->text()) + V(d.txtTqui->text()));
      d.Calc.tid2 = static_cast<uint32_t>(V(d.txtTsdrMax->text()));
    }
  } else {
    MasterEngine::Times times;
    // The user-defined watchdog is the user's: it is counted anew only when
    // the user asks for it (Recalculate).
    const int32_t rc = d.Engine.ReCalculateTTr(times, profile == UserDefined && !recountUserWatchdog);
    RetVal = rc;
    if (rc <= 0) return;
    d.Calc = times;
  }
  d.lblTtrValue->setText(QString::number(d.Calc.ttr));
  d.lblTotalTtrValue->setText(QString::number(d.Calc.totalTtr));
  if (d.lstBaudrate->currentRow() < 0 || d.GetBaudrateKBit() <= 0) return;
  d.lblTotalTtrValueMs->setText(PropertyDPMaster::RegionalTwoDecimals(d.Calc.totalTtr / d.GetBaudrateKBit()));
  d.txtWatchdogValue->setText(QString::number(d.Calc.watchdog));
  GetDisplayWdogTime();
  d.lblTid1Value->setText(QString::number(d.Calc.tid1));
  d.lblTid2Value->setText(QString::number(d.Calc.tid2));
}

void MasterBusParameters::cmdRecalculate_Click() {
  RecalculateTtr(true, true);
  TellWatchdogAtBound();
}

void MasterBusParameters::TellWatchdogAtBound() {
  PropertyDPMaster& d = d_;
  const int index = d.lstBaudrate->currentRow();
  if (d.ReadOnlyMode || index < 0) return;
  // The largest whole count of 10 ms within the bound.
  const double boundMs =
      std::floor(static_cast<double>(WatchdogMaxBitTimes(index)) / KBitOfListIndex(index) / 10.0) * 10.0;
  if (watchdogMs_ < boundMs) return;
  const std::optional<QString> text = Lng(QStringLiteral("/Error/ErrWatchdogAtMaximum"));
  if (!text) return;
  d.Box(nullptr, text->arg(QLocale().toString(static_cast<qlonglong>(boundMs))), "/Error/ErrorValueParameter",
        QStringLiteral(" WDog"), MsgExclamation);
}

double MasterBusParameters::GetWDogmSec() {
  if (d_.DataLoaded) SetMasterBuspar(true);
  uint32_t factor = 0;
  d_.Engine.GetWD_Factor(factor);
  return static_cast<double>(factor) * 10.0;
}

void MasterBusParameters::GetDisplayWdogTime() {
  PropertyDPMaster& d = d_;
  const double ms = GetWDogmSec();
  watchdogMs_ = ms;
  d.lblWatchdogValueMS->setText(PropertyDPMaster::RegionalTwoDecimals(ms));
  d.lblWatchdogValueMsec->setText(QString::number(static_cast<int64_t>(RoundHalfEven(ms)) % 1000));
  const auto seconds = static_cast<int64_t>(std::floor(ms / 1000.0));
  d.lblWatchdogValueSec->setText(QString::number(seconds % 60));
  d.lblWatchdogValueMin->setText(QString::number(seconds / 60));
}

void MasterBusParameters::txtWatchdogValue_Validate(bool& Cancel) {
  PropertyDPMaster& d = d_;
  const int index = d.lstBaudrate->currentRow();
  // A dialog that may not change the master shows its watchdog as it is.
  if (d.DataLoaded && index >= 0 && !d.ReadOnlyMode) {
    const double rate = d.GetBaudrateKBit();
    const int64_t maxBits = WatchdogMaxBitTimes(index);
    const int64_t minBits = WatchdogMinBitTimes(index);
    const double ms = V(d.txtWatchdogValue->text()) / rate;
    const double maxMs = static_cast<double>(maxBits) / rate;
    if (ms > maxMs || ms < 10) {
      d.txtWatchdogValue->setText(QString::number(ms > maxMs ? maxBits : minBits));
      ShowOutOfRange(QStringLiteral(" (%1 - %2)").arg(minBits).arg(maxBits), QStringLiteral(" WDog"));
      Cancel = true;
    }
  }
  GetDisplayWdogTime();
}

void MasterBusParameters::txtWatchdogValue_KeyDown(int KeyCode) {
  if (KeyCode != Qt::Key_Return && KeyCode != Qt::Key_Enter) return;
  bool cancel = false;
  if (TakesTheText(d_.txtWatchdogValue, cancel)) txtWatchdogValue_Validate(cancel);
}

void MasterBusParameters::txtWatchdogValue_LostFocus() {
  PropertyDPMaster& d = d_;
  bool cancel = false;
  txtWatchdogValue_Validate(cancel);
  // A text that is not one plain number (two points, letters after the
  // digits) counts as out of range: it becomes its leading whole number.
  const QString text = d.txtWatchdogValue->text();
  const std::optional<double> value = ParseNumber(text);
  constexpr double kMax = 2147483647.0;
  if (!d.ReadOnlyMode && (!value || *value > kMax || *value != std::floor(*value))) {
    ShowOutOfRange(text, QStringLiteral(" WDog"));
    const double leading = std::clamp(std::floor(V(text)), 0.0, kMax);
    d.txtWatchdogValue->setText(QString::number(static_cast<int64_t>(value && *value > kMax ? kMax : leading)));
  }
  if (d.lstBaudrate->currentRow() >= 0) GetDisplayWdogTime();
}

// ---- Parameter boxes ----

void MasterBusParameters::ShowOutOfRange(const QString& rangeText, const QString& nameText) {
  d_.Box("/Error/ErrorOutOfRange", rangeText, "/Error/ErrorValueParameter", nameText, MsgCritical);
}

void MasterBusParameters::ShowTotalTtr() {
  PropertyDPMaster& d = d_;
  d.lblTotalTtrValue->setText(Plain(RoundHalfEven(V(d.txtDeltaTtr->text()) + V(d.lblTtrValue->text()))));
  if (d.GetBaudrateKBit() > 0)
    d.lblTotalTtrValueMs->setText(
        PropertyDPMaster::RegionalTwoDecimals(V(d.lblTotalTtrValue->text()) / d.GetBaudrateKBit()));
}

void MasterBusParameters::KeyFilter(ValidatingLineEdit* box, int16_t& KeyAscii) {
  PropertyDPMaster& d = d_;
  if (NumberPressed(KeyAscii) == 0) {
    if (box == d.txtTsdrMin) {
      if (!box->text().isEmpty()) {
        d.lblTrdyValue->setText(box->text());
        box->selectAll();
      }
    } else {
      box->selectAll();
    }
    return;
  }
  if (KeyAscii == 13) {
    bool cancel = false;
    if (TakesTheText(box, cancel)) RangeCheck(box, cancel);
  }
}

namespace {

// Moves the focus on along the chain of boxes after a good value.
void FocusNext(QWidget* to) {
  if (to != nullptr && to->isEnabled() && to->isVisible()) to->setFocus(Qt::TabFocusReason);
}

}  // namespace

void MasterBusParameters::RangeCheck(ValidatingLineEdit* box, bool& Cancel) {
  QWidget* next = CheckValue(box, Cancel);
  if (Cancel) return;
  FollowTakenValue(box);
  // A value the box takes is the master's at once: what the page shows as
  // taken is what the engine holds, and a later refusal cannot take it back.
  // A value the engine refuses goes back with its reason, and the focus
  // stays in its box.
  if (!WriteTakenValue(box)) {
    Cancel = true;
    return;
  }
  FocusNext(next);
}

std::vector<std::pair<ValidatingLineEdit*, BusParField>> MasterBusParameters::TimingBoxes() const {
  const PropertyDPMaster& d = d_;
  return {{d.txtTslot, FieldTslot},
          {d.txtTsdrMin, FieldTsdrMin},
          {d.txtTsdrMax, FieldTsdrMax},
          {d.txtTqui, FieldTqui},
          {d.txtTset, FieldTset}};
}

void MasterBusParameters::FollowTakenValue(ValidatingLineEdit* box) {
  PropertyDPMaster& d = d_;
  if (!d.DataLoaded || d.ReadOnlyMode || !box->isEnabled()) return;
  const std::vector<std::pair<ValidatingLineEdit*, BusParField>> boxes = TimingBoxes();
  std::optional<BusParField> taken;
  TimingValues values;
  for (const auto& [timing, field] : boxes) {
    TimingValue(values, field) = V(timing->text());
    if (timing == box) taken = field;
  }
  if (!taken) return;
  const std::vector<TimingFollow> follows = FollowTakenTiming(values, *taken);
  if (follows.empty()) return;
  const auto label = [this](const QWidget* of) {
    for (const auto& [parameter, key] : ParameterBoxes())
      if (parameter == of) return LngText(key);
    return QString();
  };
  const QChar cr(13);
  QStringList lines;
  for (const TimingFollow& follow : follows) {
    ValidatingLineEdit* moved = nullptr;
    for (const auto& [timing, field] : boxes)
      if (field == follow.field) moved = timing;
    const ValueRange range = TimingRange(follow.field, values);
    moved->setText(Plain(follow.to));
    // The ready time is shown equal to the minimum station delay.
    if (moved == d.txtTsdrMin) d.lblTrdyValue->setText(moved->text());
    lines << LngText("/Error/ErrBusParamValueFollows")
                 .arg(label(moved), moved->text(), Plain(follow.from), Plain(range.low), Plain(range.high));
  }
  MsgBox(LngText("/Error/ErrBusParamFollow").arg(label(box), box->text()) + cr + lines.join(cr), MsgExclamation,
         LngText("/Error/WarningTitel"));
}

bool MasterBusParameters::WriteTakenValue(ValidatingLineEdit* box) {
  PropertyDPMaster& d = d_;
  if (!d.DataLoaded || d.ReadOnlyMode || !box->isEnabled()) return true;
  // The highest station address is written as it is left (it has checks of
  // its own there).
  if (box == d.txtHSA) return true;
  return SetMasterBuspar(true);
}

QWidget* MasterBusParameters::CheckValue(ValidatingLineEdit* box, bool& Cancel) {
  PropertyDPMaster& d = d_;
  if (box == d.txtTslot) return CheckTslot(Cancel);
  if (box == d.txtTsdrMin) return CheckTsdrMin(Cancel);
  if (box == d.txtTsdrMax) return CheckTsdrMax(Cancel);
  if (box == d.txtTqui) return CheckTqui(Cancel);
  if (box == d.txtTset) return CheckFixedRange(box, {1, 255, " (1-255)", " Tset", d.txtTqui}, Cancel);
  if (box == d.txtDeltaTtr) {
    CheckDeltaTtr(Cancel);
    return nullptr;
  }
  if (box == d.txtGap) return CheckFixedRange(box, {1, 100, " (1-100)", " GAP", d.txtRetryLimit}, Cancel);
  if (box == d.txtRetryLimit) return CheckFixedRange(box, {1, 15, " (1-15)", " MaxRetryLimit", d.txtHSA}, Cancel);
  if (box == d.txtHSA) {
    if (box->text().isEmpty()) box->setText(QStringLiteral("2"));
    return d.cmdOK;
  }
  return nullptr;
}

QWidget* MasterBusParameters::CheckFixedRange(ValidatingLineEdit* box, const FixedRange& range, bool& Cancel) {
  const auto value = [box] { return V(box->text()); };
  // An empty box takes the lowest allowed value.
  if (box->text().isEmpty()) box->setText(Plain(range.low));
  if (value() >= range.low && value() <= range.high) return range.next;
  ShowOutOfRange(QString::fromLatin1(range.rangeText), QString::fromLatin1(range.name));
  Cancel = true;
  if (value() > range.high) box->setText(Plain(range.high));
  if (value() < range.low) box->setText(Plain(range.low));
  return nullptr;
}

QWidget* MasterBusParameters::CheckTslot(bool& Cancel) {
  PropertyDPMaster& d = d_;
  ValidatingLineEdit* box = d.txtTslot;
  const auto value = [box] { return V(box->text()); };
  const double floor = V(d.txtTsdrMax->text()) + 15;
  if (box->text().isEmpty()) box->setText(Plain(floor));
  if (value() >= floor && value() <= 16383) return d.txtTsdrMin;
  ShowOutOfRange(QStringLiteral(" (%1-16383)").arg(ToInt32(floor).value_or(0)), QStringLiteral(" Tslot"));
  Cancel = true;
  if (value() < floor) box->setText(Plain(floor));
  if (value() > 16383) box->setText(Plain(16383));
  return nullptr;
}

QWidget* MasterBusParameters::CheckTsdrMin(bool& Cancel) {
  PropertyDPMaster& d = d_;
  ValidatingLineEdit* box = d.txtTsdrMin;
  const auto value = [box] { return V(box->text()); };
  const double tsdrMax = V(d.txtTsdrMax->text());
  double ceiling = std::min({255.0, tsdrMax - 1, 2 * V(d.txtTset->text()) + 34 + V(d.txtTqui->text())});
  if (const std::optional<int16_t> rounded = ToInt16(tsdrMax - 1)) ceiling = std::min(ceiling, double(*rounded));
  if (box->text().isEmpty()) box->setText(QStringLiteral("11"));
  if (value() >= 11 && value() <= ceiling) {
    d.lblTrdyValue->setText(box->text());
    return d.txtTsdrMax;
  }
  ShowOutOfRange(QStringLiteral(" (11-%1 ; Tsdr_max > Tsdr_min)").arg(Plain(ceiling)), QStringLiteral(" TsdrMin"));
  Cancel = true;
  if (value() < 11) box->setText(QStringLiteral("11"));
  if (value() > ceiling) box->setText(Plain(ceiling));
  // The ready time is shown equal to the minimum station delay.
  d.lblTrdyValue->setText(box->text());
  return nullptr;
}

QWidget* MasterBusParameters::CheckTsdrMax(bool& Cancel) {
  PropertyDPMaster& d = d_;
  ValidatingLineEdit* box = d.txtTsdrMax;
  const auto value = [box] { return V(box->text()); };
  const double tsdrMin = V(d.txtTsdrMin->text());
  const double unrounded = 2 * V(d.txtTset->text()) + 35 + V(d.txtTqui->text());
  const double floor = ToInt32(unrounded).value_or(0);
  if (box->text().isEmpty()) box->setText(Plain(unrounded));
  if (value() >= floor && value() <= 1023 && value() > tsdrMin) return d.txtTset;
  ShowOutOfRange(QStringLiteral(" (%1 - 1023); Tsdr_max > Tsdr_min").arg(Plain(floor)), QStringLiteral(" TsdrMax"));
  Cancel = true;
  if (value() > 1023) box->setText(Plain(1023));
  if (value() < floor) box->setText(Plain(floor));
  if (value() <= tsdrMin) box->setText(Plain(tsdrMin + 1));
  return nullptr;
}

QWidget* MasterBusParameters::CheckTqui(bool& Cancel) {
  PropertyDPMaster& d = d_;
  ValidatingLineEdit* box = d.txtTqui;
  const auto value = [box] { return V(box->text()); };
  const double ceiling = ToInt16(std::min(V(d.txtTsdrMin->text()) - 1, 31.0)).value_or(0);
  if (box->text().isEmpty()) box->setText(QStringLiteral("0"));
  if (value() >= 0 && value() <= ceiling) return d.txtDeltaTtr;
  ShowOutOfRange(QStringLiteral(" (0-%1)").arg(Plain(ceiling)), QStringLiteral(" Tqui"));
  Cancel = true;
  if (value() > ceiling) box->setText(Plain(ceiling));
  if (value() < 0) box->setText(QStringLiteral("0"));
  return nullptr;
}

void MasterBusParameters::CheckDeltaTtr(bool& Cancel) {
  PropertyDPMaster& d = d_;
  ValidatingLineEdit* box = d.txtDeltaTtr;
  const auto value = [box] { return V(box->text()); };
  if (value() == 0) box->setText(QStringLiteral("0"));
  const double ttr = V(d.lblTtrValue->text());
  const double total = RoundHalfEven(value() + ttr);
  if (!(value() >= 0 && total <= static_cast<double>(kTotalTtrLimit))) {
    ShowOutOfRange(QStringLiteral(" (0 - %1)").arg(kTotalTtrLimit), QStringLiteral(" Total Ttr"));
    Cancel = true;
    if (value() < 0) box->setText(QStringLiteral("0"));
    if (total > static_cast<double>(kTotalTtrLimit)) box->setText(Plain(static_cast<double>(kTotalTtrLimit) - ttr));
  }
  ShowTotalTtr();
}

void MasterBusParameters::txtDeltaTtr_LostFocus() {
  bool cancel = false;
  RangeCheck(d_.txtDeltaTtr, cancel);
  SetMasterBuspar(true);
}

void MasterBusParameters::txtHSA_LostFocus() {
  PropertyDPMaster& d = d_;
  const double hsa = V(d.txtHSA->text());
  if (hsa > 126) {
    ShowOutOfRange(QStringLiteral(" (2 - 126)"), QStringLiteral(" HSA"));
    d.txtHSA->setText(QStringLiteral("126"));
    // The focus is on its way elsewhere; it comes back once it has arrived.
    QTimer::singleShot(0, d.txtHSA, [box = d.txtHSA] { box->setFocus(Qt::OtherFocusReason); });
    return;
  }
  if (hsa < 2 && d.GetSelectedProfile() == UserDefined) {
    ShowOutOfRange(QStringLiteral(" (2 - 126)"), QStringLiteral(" HSA"));
    d.txtHSA->setText(QStringLiteral("2"));
  }
  SetMasterBuspar(false);
}
