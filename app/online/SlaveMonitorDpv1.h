// The DP-V1 page of the slave monitor: reading and writing one data record of
// the slave by slot and index, and the checks of the request fields. A field
// out of range is corrected when the user leaves it, and a request with a
// field out of range is refused before anything goes to the bus (the engine
// sends slot, index and length as one byte each and would wrap them).
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>

class ValidatingLineEdit;
struct SlaveMonitorDpv1Controls;
struct SlaveMonitorState;

class SlaveMonitorDpv1 : public QObject {
 public:
  SlaveMonitorDpv1(QObject* parent, const SlaveMonitorDpv1Controls& controls, SlaveMonitorState& state);

  void cmdRead_Click();
  void cmdWrite_Click();

  // The engine's read answer cut into lines of 13 bytes ("0x%02X;" each).
  static QString ReadDataLines(const QString& answer);
  // The numeric value of a request field: blanks anywhere are skipped, the
  // number at the start counts, no number is 0.
  static double FieldValue(const QString& text);

  // What a field may hold.
  enum class Field { Slot, Index, Length };
  // The check on leaving a field: an empty field passes; a value out of range
  // is told, replaced by the nearest limit, and keeps the focus (true).
  bool Refuse(ValidatingLineEdit* box, Field field);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Bind(ValidatingLineEdit* box, Field field);
  // True when every field of a request passes (the first that does not is
  // told, corrected and focused).
  bool FieldsPass(std::initializer_list<std::pair<ValidatingLineEdit*, Field>> fields);

  const SlaveMonitorDpv1Controls& ui_;
  SlaveMonitorState& state_;
  bool controlKey_ = false;
};
