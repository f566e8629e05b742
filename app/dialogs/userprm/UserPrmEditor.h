// The user parameter editor of the property dialogs: the structured
// parameters of one slave or module (names and values from the GSD file's
// definitions, a choice list or a number editor in place) and the same data as
// raw bytes (a one-row list, each byte edited in place in hexadecimal). Each
// committed change goes to the engine at once and both lists are refreshed
// from it. The slave dialog edits module number 0 (the slave's own data), the
// module dialog its module.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

#include "services/PbCoreMarks.h"

class DialogSlave;
class InPlaceEditor;
class InPlaceListView;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidgetItem;

class UserPrmEditor : public QWidget {
  Q_OBJECT

 public:
  // Where the parts lie (twips, within the editor) and how the dialog wants
  // the editor to behave.
  struct Setup {
    int32_t moduleNumber = 0;
    QRect parameterLabel{60, 60, 3000, 255};
    QRect parameterList{60, 360, 8655, 2580};
    QRect byteLabel{60, 3060, 3000, 255};
    QRect byteList{60, 3360, 8655, 810};
    // Characters the byte editor takes (a longer text lets the range
    // message tell the user the limit).
    int byteEditorLength = 2;
    // Enter in the parameter list opens the byte editor on the first byte.
    bool enterOpensByteEditor = true;
    // Where the focus goes when an edit ends. The module dialog hands it to
    // OK after a click on a column header of either list and when an edit
    // of a byte ends (Enter, Escape, a step past the last byte), and back to
    // the parameter list after Enter in the value box; the slave dialog
    // leaves it in the list the edit was in.
    bool editsEndAtOk = false;
  };

  explicit UserPrmEditor(const Setup& setup, QWidget* parent = nullptr);

  // The texts of the value column and the range message.
  void SetTexts(const QString& undefinedText, const QString& inputOutOfRangeText, const QString& inputText);
  void SetColumnHeaders(const QString& parameter, const QString& value);
  void SetReadOnly(bool readOnly);
  bool ReadOnly() const { return readOnly_; }
  void SetModuleNumber(int32_t moduleNumber) { setup_.moduleNumber = moduleNumber; }
  // The dialog's slave, which the editor makes the engine's current slave
  // before each of its reads and writes; an editor given none works on the
  // current slave. When the slave cannot be selected the lists stay as they
  // are and nothing is written.
  void SetSlave(const DialogSlave* slave) { slave_ = slave; }

  // Fills both lists anew from the engine (rows, values and bytes).
  void Fill();
  // The bytes from the engine, then the parameters' values (after another
  // part of the dialog changed the data, such as the DP-V1 settings).
  void RecalculateUserPrm();
  // Empties the parameter list (the dialog is closing).
  void Clear();

  void HideValueEditors();
  void HideByteEditor();
  bool ValueEditorShown() const;
  bool ByteEditorShown() const;

  // ---- Parts (the dialogs name them as their own controls) ----
  QLabel* lblModuleData = nullptr;
  InPlaceListView* SlavePropertyLV = nullptr;
  QLabel* lblUserPrmData = nullptr;
  InPlaceListView* UserPrmLV = nullptr;
  QLineEdit* LVText = nullptr;
  QComboBox* LVCombo = nullptr;
  QLineEdit* UserPrmLVText = nullptr;
  // Gives the station or module the parameters of its GSD file with their
  // default values: the mend of bytes or parameters the file no longer
  // gives (a project saved before the file was revised).
  QPushButton* cmdDefaults = nullptr;
  // Over an empty parameter list whose bytes break the GSD file's rules:
  // says that File defaults mends them.
  QLabel* lblDefaultsMend = nullptr;

  // ---- Editing, as the list handlers run it ----
  // Opens the editor of the value cell of `row` (0-based); opened by a key,
  // the list first scrolls the value column into view.
  void OpenValueEditor(int row, bool byKey = false);
  // The commit step of the value editors.
  void Refresh_DataListView();
  // Opens the byte editor on `column` (0-based byte); false past the row's
  // ends or in read-only mode.
  bool OpenByteEditor(int column);
  // The commit step of the byte editor.
  void Refresh_UserPrmListView();
  // The defaults button: the file's parameters and default values.
  void cmdDefaults_Click();
  // Sizes the parameter list's columns to their texts.
  void ResizeDataLVColl();

  int EditedByteColumn() const { return byteColumn_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 signals:
  // The byte list was rebuilt from the engine.
  void BytesRebuilt();
  // The editors were closed by a click beside them: the dialog's buttons may
  // be used again.
  void ButtonsMayEnable();
  // An edit ended where the dialog's OK takes the focus (Setup::editsEndAtOk).
  void OkTakesFocus();

 private:
  // The three editors' in-place handling: keys, refused characters, leaving.
  void MakeEditors();
  void FillParameters(bool valuesOnly);
  // The engine's marks of the parameters on their rows.
  void ShowParameterMarks();
  // The marks of the station's (or module's) parameter data.
  std::vector<EngineMark> ParameterDataMarks() const;
  // File defaults offered where it changes something (parameters to set to
  // their defaults, or bytes that break the file's rules), and the mend
  // named where the list shows no parameter.
  void ShowDefaultsMend();
  // The text over the whole of the list's viewport.
  void PlaceDefaultsMend();
  void ShowValueText(int row, const QString& text);
  // Makes parameter `row` the engine's selected one; its definition goes to
  // `answer` when the result is not negative.
  int32_t SelectParameter(int row, QString* answer);
  void ParameterListPressed(const QPoint& viewportPoint);
  void ParameterListKey(int key);
  void ParameterListNavigation();
  void ByteListPressed(const QPoint& viewportPoint);
  void ByteListKey(int key);
  bool ComboKey(const QKeyEvent& event);
  // Moves the choice of the value list one entry as Up or Down does.
  void StepCombo(Qt::Key key);
  void ByteTextCommitted(Qt::Key key);
  void ComboActivated();
  bool ComboListHasFocus() const;
  void StepByteEditor(int direction);
  // The end of an edit after which OK takes the focus, where the dialog
  // wants it so.
  void FocusOkAfterEdit();
  void PlaceEditor(QWidget* editor, const QRect& cell, bool combo);
  void ShowRangeMessage(const QString& minimum, const QString& maximum);
  QList<uint8_t> CellBytes() const;

  Setup setup_;
  const DialogSlave* slave_ = nullptr;
  bool readOnly_ = false;
  QString undefinedText_;
  QString inputOutOfRangeText_;
  QString inputText_;

  int editRow_ = 0;
  int lastEditedRow_ = -1;
  double minimum_ = 0;
  double maximum_ = 0;
  // What the open value editor showed when it opened: a value taken
  // unchanged is not written.
  int openedChoice_ = -1;
  std::optional<double> openedValue_;
  bool dataCommitBusy_ = false;
  bool comboKeyNavigation_ = false;
  // Up or Down is being handed on to the combo box by its key handler.
  bool forwardingComboKey_ = false;
  bool editorOpenedByKey_ = false;
  int byteColumn_ = -1;
  bool byteCommitBusy_ = false;
  bool filling_ = false;
  InPlaceEditor* valueText_ = nullptr;
  InPlaceEditor* valueCombo_ = nullptr;
  InPlaceEditor* byteText_ = nullptr;
};
