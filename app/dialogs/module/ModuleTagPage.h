// The tag page of the module properties dialog: the named, typed tags on the
// module's input and output bytes. On the left the tag list of both
// directions; on the right the definition panel (name, data type, direction,
// byte order, array) with the byte and bit grid, in which the user selects
// what a tag covers. Adding, saving and deleting reach the engine at once; the
// dialog's Cancel takes them back through the engine's tag snapshot.
//
// The panel is in one of four states: a new tag, editing a tag (unchanged or
// changed) and showing a tag, which the buttons and lists follow.
#pragma once

#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <utility>

#include "dialogs/module/TagBitGrid.h"
#include "dialogs/module/TagGridRules.h"

class DialogSlave;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

class ModuleTagPage : public QWidget {
  Q_OBJECT

 public:
  enum EditState : int16_t { StateNew = 0, StateEditUnchanged = 1, StateEditChanged = 2, StateShowing = 3 };

  explicit ModuleTagPage(QWidget* parent = nullptr);

  // The opening: which module, whether it may be changed, the array setting
  // and the lengths of the two areas.
  void SetContext(int32_t moduleNo, bool readOnly, const QString& tagArraySetting, int32_t inputLength,
                  int32_t outputLength);
  // The module's slave, which the page makes the engine's current slave
  // before each engine call that finds the module by its number.
  void SetSlave(const DialogSlave* slave) { slave_ = slave; }
  // Captions, the type list and the name a new tag starts with.
  void SetLanguage();
  // The load step: nothing shown, nothing selected.
  void Reset();
  // The direction the page shows (the opening's choice by the module's data).
  void ShowDirection(bool input);
  // Entering the page: the list from the engine, the panel empty; a tag
  // pending in the panel stays as the user left it.
  void Enter();

  // ---- Controls ----
  QGroupBox* frmTagList = nullptr;
  QListWidget* TagListView = nullptr;
  QWidget* Picture1 = nullptr;
  QPushButton* cmdEdit = nullptr;
  QPushButton* cmdDeleteTag = nullptr;
  QPushButton* cmdNew = nullptr;
  QGroupBox* frmTagDefinition = nullptr;
  QLabel* lblTagName = nullptr;
  QLineEdit* txtTagName = nullptr;
  QGroupBox* frmObjectType = nullptr;
  QComboBox* cmbObjectType = nullptr;
  QGroupBox* frmTagTyp = nullptr;
  QRadioButton* optInput = nullptr;
  QRadioButton* optOutput = nullptr;
  QGroupBox* frmFormatConvention = nullptr;
  QRadioButton* optFormat0 = nullptr;
  QRadioButton* optFormat1 = nullptr;
  QRadioButton* optFormat2 = nullptr;
  QRadioButton* optFormat3 = nullptr;
  QGroupBox* frmTagBits = nullptr;
  TagBitGrid* TagBitListView = nullptr;
  QCheckBox* chkAsArray = nullptr;
  QLabel* lblArraySize = nullptr;
  QLabel* lblArraySizeValue = nullptr;
  QPushButton* cmdSave = nullptr;
  QPushButton* cmdAddTag = nullptr;
  QPushButton* cmdAddBitTag = nullptr;
  QPushButton* cmdCancelTag = nullptr;

  // ---- State ----
  EditState TagEditState() const { return editState_; }
  int32_t CurrentTagNo() const { return currentTagNo_; }
  int32_t CurrentTagDirection() const { return currentTagDirection_; }
  // The rows of the grid and the span the selected ones stand for.
  QList<TagGridRow> GridRows() const;
  std::optional<TagSpan> SelectedSpan() const;
  // Whether the panel holds a tag the user defined or changed and has not
  // added or saved yet: an edited tag that differs from the stored one, or
  // a new tag once it has a name, a type or positions of the user's.
  bool TagPending() const;
  // Before the dialog closes with OK: a pending tag is asked about (add or
  // save it, discard it, or stay). True where the dialog may close: nothing
  // was pending, the tag was added or saved, or the user discarded it.
  bool SettlePendingTag();

 public slots:
  void cmdNew_Click();
  void cmdEdit_Click();
  void cmdCancelTag_Click();
  void cmdAddTag_Click();
  void cmdAddBitTag_Click();
  void cmdSave_Click();
  void cmdDeleteTag_Click();
  void TagListView_Click();
  void TagListView_DblClick();
  void TagBitListView_ItemClick(QListWidgetItem* item);
  // The mouse button released over the grid, or the selection stretched
  // with the keys: the selection is shaped to the data type.
  void TagBitListView_MouseUp();
  void TagBitListView_DblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Enter in the definition panel adds or saves the tag through the enabled
  // Add tag or Save tag button, as its click does; otherwise it goes on to
  // the dialog.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildControls();
  void FitCaptions();
  bool GetTagList();
  void ShowTagData();
  void NewTag();
  void EditTag();
  void SetButtons();
  // The tag of the selected list row into the panel's state; false (and
  // reported) when the engine cannot read it, or for a heading.
  bool ReadSelectedTag(bool* heading);
  void ApplyNameAndType();
  void ApplyByteOrderAndArray();
  void MarkTagRows();
  void FillGrid(bool input);
  void FillCurrentDirection();
  void GetSelTagBits();
  // While a tag is edited: changed when the panel differs from the stored
  // tag in any field, unchanged otherwise; the buttons follow.
  void UpdateEditState();
  bool AsArray() const;
  // The button that adds the new tag the panel holds, for Enter and for the
  // Yes of the question at OK: Add bit tags where several bits of a one-bit
  // type are selected outside an array (Add tag takes one bit of such a
  // type, never several), else Add tag.
  QPushButton* AddingCommand() const;
  // The selected rows of single bits, in the grid's order.
  QList<TagGridRow> SelectedBitRows() const;
  // The selected rows as the chosen type and the array box make them.
  void ShapeSelection();
  void chkAsArray_Click();
  void cmbObjectType_Click(int index);
  void optFormat_Click();
  void txtTagName_Change();
  // The spans of the tags of a direction, leaving out the tag in edit.
  QList<TagSpan> OtherTags(bool input);
  // The spans of a direction's tags by tag number, walked from the engine
  // once and kept until the list is rebuilt: every fill of the grid asks for
  // them, and each walk copies every tag's text (names as long as a project
  // text can be).
  using NumberedSpans = QList<std::pair<int32_t, TagSpan>>;
  const NumberedSpans& TagSpans(int direction);
  // Checks common to Add and Save: a selection, a type, a fitting name, no
  // overlap. The span on success.
  std::optional<TagSpan> CheckedSelection(bool input);
  // Nothing selected: why, under the add's or the save's title. Where the
  // chosen type has no place in the direction's bytes, that is the reason.
  void NoSelectionMessage(bool input, const char* titleKey);
  TagDefinition Definition(const TagSpan& span) const;
  int ByteOrder() const;
  int TypeBits() const;
  // The array box as the type allows (arrays switched on only).
  void EnableArrayBox(int typeIndex);
  void EnableByteOrders(const QList<int>& offered);
  void SetListLook(QListWidget* list, bool enabled);
  void SetEnabledIfChangeable(QWidget* w, bool enabled);

  int32_t moduleNo_ = 0;
  const DialogSlave* slave_ = nullptr;
  bool readOnly_ = false;
  QString tagArraySetting_;
  int32_t inputLength_ = 0;
  int32_t outputLength_ = 0;
  EditState editState_ = StateShowing;
  int currentTagRow_ = -1;
  int32_t currentTagNo_ = 0;
  int32_t currentTagDirection_ = 0;
  QStringList currentTagFields_;
  std::optional<TagSpan> currentSpan_;
  std::array<std::optional<NumberedSpans>, 2> tagSpans_;
  QString defaultTagName_;
  QListWidgetItem* lastClickedItem_ = nullptr;
};
