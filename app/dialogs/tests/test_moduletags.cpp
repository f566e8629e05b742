// The tag page of the module properties dialog against the engine: a word,
// bit tags and an array defined through the page, edits and deletes, the
// refusals (names, overlaps, names taken elsewhere), Cancel and OK of the
// dialog, and read-only mode.
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

#include "CaptionTable.h"
#include "HoverText.h"
#include "ModuleDialogFixture.h"
#include "Patience.h"
#include "dialogs/module/ModuleTagPage.h"
#include "dialogs/module/PropertySlaveModule.h"
#include "services/AppGlobals.h"
#include "services/MessageBoxes.h"
#include "services/TrellanXml.h"

namespace {

enum Type { kBool = 1, kByte = 2, kDint = 4, kDt = 5, kDword = 6, kInt = 8, kWord = 15 };
// The types the page offers, EMPTY (0) included, by their English names.
constexpr int kTagTypes = 16;
constexpr const char* kTypeNames[kTagTypes] = {"EMPTY", "BOOL", "BYTE",   "DATE", "DINT", "DT",    "DWORD", "EBOOL",
                                               "INT",   "REAL", "STRING", "TIME", "TOD",  "UDINT", "UINT",  "WORD"};

// The engine's tags of a module and direction, as it writes them.
QStringList EngineTags(int32_t moduleNo, int direction) {
  PbCore& core = PbCore::Instance();
  QStringList tags;
  int32_t n = core.PBCORE_GetFirstTag(moduleNo, direction, QString(PbCore::kCapacity, QLatin1Char(' ')));
  while (n > 0) {
    tags << core.TransferText();
    n = core.PBCORE_GetNextTag(QString(PbCore::kCapacity, QLatin1Char(' ')));
  }
  return tags;
}

QStringList ListTexts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// The tag-array setting as a user sets it in the settings document.
void SetTagArraySetting(const QString& value) {
  QFile file(SettingsDocPath());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QString text = QString::fromUtf8(file.readAll());
  static const QRegularExpression setting(QStringLiteral("<TagArray>[^<]*</TagArray>"));
  QVERIFY(text.contains(setting));
  text.replace(setting, QStringLiteral("<TagArray>") + value + QStringLiteral("</TagArray>"));
  QVERIFY(SettingsDoc().LoadFromText(text.toUtf8()));
}

QListWidgetItem* GridRow(ModuleTagPage* page, const QString& key) {
  for (int i = 0; i < page->TagBitListView->count(); ++i) {
    if (page->TagBitListView->item(i)->data(Qt::UserRole).toString() == key) return page->TagBitListView->item(i);
  }
  return nullptr;
}

}  // namespace

class TestModuleTags : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    fx = std::make_unique<ModuleDialogFixture>();
    QVERIFY(fx->slaveFx->main != nullptr);
    SlaveDialogFixture::AddMaster(1, 2);
    // Slot 0: 16 input bytes... the analog inputs (4 bytes) and the 16 digital outputs (2 bytes).
    fx->AddModularSlave(4, kModularGsd, {kAi2, 4 /* DO 16 */, kDi16});
    boxes = fx->slaveFx->fx->boxes;
    boxes->shown.clear();
    boxes->answers.clear();
  }
  void cleanup() {
    dlg.reset();
    SettingsDoc().Load(SettingsDocPath());
    fx.reset();
  }

  void opensOnTheModulesDirection() {
    Open(1);
    QVERIFY(page->optInput->isChecked());
    QCOMPARE(page->TagBitListView->count(), 4);
    dlg->cmdOK->click();
    Open(2);
    QVERIFY(page->optOutput->isChecked());
    QVERIFY(!page->TagListView->count());
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    QVERIFY(page->cmdNew->isEnabled() && !page->cmdEdit->isEnabled() && !page->cmdDeleteTag->isEnabled());
  }

  // A word, then bit tags and an array on the inputs; saved, the dialog
  // reopened: the list shows them from the engine.
  void defineWordBitTagsAndArray() {
    SetTagArraySetting(QStringLiteral("1"));
    Open(1);
    page->cmdNew_Click();
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QVERIFY(!page->cmdAddTag->isEnabled());
    page->txtTagName->setText(QStringLiteral("Speed"));
    page->cmbObjectType->setCurrentIndex(kWord);
    // Byte 1 of four: the run that fits after it.
    QCOMPARE(page->TagBitListView->count(), 4);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("1")));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{1, 0, 2, 7}));
    QVERIFY(page->cmdAddTag->isEnabled());
    page->optFormat1->setChecked(true);
    page->cmdAddTag->click();
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@15@1@0@2@7@0@1")});
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"---- Input Tags ----", "Speed"}));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);

    // Bit tags on bits of byte 0; the word's bytes are not offered.
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Valve"));
    page->cmbObjectType->setCurrentIndex(kBool);
    QVERIFY(GridRow(page, QStringLiteral("1")) == nullptr);
    QVERIFY(GridRow(page, QStringLiteral("3_0")) != nullptr);
    page->TagBitListView->clearSelection();
    for (const char* key : {"0_2", "0_5"}) GridRow(page, QString::fromLatin1(key))->setSelected(true);
    QVERIFY(page->cmdAddBitTag->isEnabled());
    page->cmdAddBitTag->click();
    QCOMPARE(EngineTags(1, 0).mid(1), (QStringList{"Valve_0_2@1@0@2@0@2@0@1", "Valve_0_5@1@0@5@0@5@0@1"}));

    // A BOOL array on byte 3, the one byte still free: one tag over its bits.
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Flags"));
    page->cmbObjectType->setCurrentIndex(kBool);
    QVERIFY(page->chkAsArray->isEnabled());
    page->chkAsArray->setChecked(true);
    page->TagBitListView->clearSelection();
    for (const char* key : {"3_4", "3_5", "3_6", "3_7"}) GridRow(page, QString::fromLatin1(key))->setSelected(true);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("3_7")));
    QCOMPARE(page->lblArraySizeValue->text(), QStringLiteral("4"));
    page->cmdAddTag->click();
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->shown.value(0).text));
    QCOMPARE(EngineTags(1, 0).last(), QStringLiteral("Flags@1@3@4@3@7@0@1"));

    dlg->cmdOK->click();
    Open(1);
    QCOMPARE(ListTexts(page->TagListView),
             (QStringList{"---- Input Tags ----", "Speed", "Valve_0_2", "Valve_0_5", "Flags"}));
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    QCOMPARE(page->txtTagName->text(), QStringLiteral("Speed"));
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kWord));
    QVERIFY(page->optFormat1->isChecked());
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{1, 0, 2, 7}));
    QVERIFY(page->cmdEdit->isEnabled() && page->cmdDeleteTag->isEnabled());
  }

  // As shipped, the page offers no array (the engine keeps none).
  void noArrayFieldsAsShipped() {
    Open(1);
    for (QWidget* w : std::initializer_list<QWidget*>{page->chkAsArray, page->lblArraySize, page->lblArraySizeValue})
      QVERIFY2(!w->isVisibleTo(dlg.get()), qPrintable(w->objectName()));
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Speed"));
    page->cmbObjectType->setCurrentIndex(kWord);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("0")));
    page->cmdAddTag->click();
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@15@0@0@1@7@0@0")});
  }

  // Switched on, the array box follows the type from the first showing:
  // EMPTY offers none.
  void arrayBoxFollowsTheTypeFromTheStart() {
    SetTagArraySetting(QStringLiteral("1"));
    Open(1);
    QVERIFY(page->chkAsArray->isVisibleTo(dlg.get()));
    QCOMPARE(page->cmbObjectType->currentIndex(), 0);
    QVERIFY(!page->chkAsArray->isEnabled());
    page->cmdNew_Click();
    QCOMPARE(page->cmbObjectType->currentIndex(), 0);
    QVERIFY(!page->chkAsArray->isEnabled());
    page->cmbObjectType->setCurrentIndex(kInt);
    QVERIFY(page->chkAsArray->isEnabled());
    page->chkAsArray->setChecked(true);
    page->cmbObjectType->setCurrentIndex(0);
    QVERIFY(!page->chkAsArray->isEnabled() && !page->chkAsArray->isChecked());
    QCOMPARE(page->lblArraySizeValue->text(), QStringLiteral("0"));
  }

  // INT is 16 bits: a click on byte 0 takes bytes 0 and 1, the two byte
  // orders of a 16-bit value are offered, the engine stores the span.
  void intTagIsSixteenBits() {
    Open(1);
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Level"));
    page->cmbObjectType->setCurrentIndex(kInt);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("0")));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 1, 7}));
    QVERIFY(page->optFormat0->isEnabled() && page->optFormat1->isEnabled());
    QVERIFY(!page->optFormat2->isEnabled() && !page->optFormat3->isEnabled());
    page->optFormat0->setChecked(true);
    QVERIFY(page->cmdAddTag->isEnabled());
    page->cmdAddTag->click();
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Level@8@0@0@1@7@0@0")});
  }

  // A range that runs over another tag's bits is refused, also when the
  // grid leaves those bits out between the selected rows.
  void overlapAndNamesRefused() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Mid@2@1@0@1@7@0@0")) == 1);
    Open(1);
    page->cmdNew_Click();
    page->cmbObjectType->setCurrentIndex(kBool);
    page->txtTagName->setText(QStringLiteral("Across"));
    page->TagBitListView->clearSelection();
    GridRow(page, QStringLiteral("0_7"))->setSelected(true);
    GridRow(page, QStringLiteral("2_0"))->setSelected(true);
    page->cmdAddTag->click();
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagOverlap"));
    QCOMPARE(EngineTags(1, 0).size(), 1);

    boxes->shown.clear();
    page->TagBitListView->clearSelection();
    GridRow(page, QStringLiteral("2_0"))->setSelected(true);
    for (const char* name : {"a@b", "a,b", "a;b", "a b"}) {
      page->txtTagName->setText(QString::fromLatin1(name));
      page->cmdAddTag->click();
    }
    QCOMPARE(boxes->shown.size(), 4);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagNameChars"));
    QCOMPARE(boxes->shown[3].text, LngText("/Error/ErrSpaceInTagName"));
    QCOMPARE(EngineTags(1, 0).size(), 1);

    // Nothing selected is told before a missing type.
    boxes->shown.clear();
    page->cmbObjectType->setCurrentIndex(0);
    page->TagBitListView->clearSelection();
    QVERIFY(!page->cmdAddTag->isEnabled());
    page->cmdAddTag_Click();
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrNoBitSelected"));
  }

  // A bit tag whose name another module holds stops the adding; the bit tags
  // before it are in the engine and the list shows them.
  void refusedBitTagRebuildsTheList() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(3, 0, QStringLiteral("Lamp_0_3@1@0@0@0@0@0@0")) == 1);
    Open(1);
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Lamp"));
    page->cmbObjectType->setCurrentIndex(kBool);
    page->TagBitListView->clearSelection();
    for (const char* key : {"0_1", "0_2", "0_3", "0_4"}) GridRow(page, QString::fromLatin1(key))->setSelected(true);
    page->cmdAddBitTag->click();
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagNameExist"));
    QCOMPARE(EngineTags(1, 0).size(), 2);
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"---- Input Tags ----", "Lamp_0_1", "Lamp_0_2"}));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
  }

  void editSaveAndDelete() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(2, 1, QStringLiteral("Out1@2@0@0@0@7@0@0")) == 1);
    QVERIFY(core.PBCORE_AddModuleTag(2, 1, QStringLiteral("Out2@2@1@0@1@7@0@0")) == 1);
    Open(2);
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"----Output Tags----", "Out1", "Out2"}));
    page->TagListView->setCurrentRow(2);
    page->TagListView_Click();
    page->TagListView_DblClick();
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    QVERIFY(page->cmdSave->isVisible() || !page->isVisible());
    QVERIFY(!page->cmdSave->isEnabled());
    QVERIFY(!page->optOutput->isEnabled() && !page->optInput->isEnabled());
    // Its own byte is offered again while it is edited.
    QVERIFY(GridRow(page, QStringLiteral("1")) != nullptr);
    page->txtTagName->setText(QStringLiteral("Out1"));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditChanged);
    QVERIFY(page->cmdSave->isEnabled());
    page->cmdSave->click();
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagNameExist"));
    QCOMPARE(EngineTags(2, 1).value(1), QStringLiteral("Out2@2@1@0@1@7@0@0"));

    page->TagListView->setCurrentRow(2);
    page->TagListView_Click();
    page->TagListView_DblClick();
    page->txtTagName->setText(QStringLiteral("Horn"));
    page->txtTagName->setText(QStringLiteral("Out2"));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    page->txtTagName->setText(QStringLiteral("Horn"));
    page->cmdSave->click();
    QCOMPARE(EngineTags(2, 1).value(1), QStringLiteral("Horn@2@1@0@1@7@0@0"));
    // The list shows the new name at once, in the tag's place.
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"----Output Tags----", "Out1", "Horn"}));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);

    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    page->cmdDeleteTag->click();
    QCOMPARE(EngineTags(2, 1), QStringList{QStringLiteral("Horn@2@1@0@1@7@0@0")});
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"----Output Tags----", "Horn"}));
    // A heading deletes nothing.
    page->TagListView->setCurrentRow(0);
    page->cmdDeleteTag->click();
    QCOMPARE(EngineTags(2, 1).size(), 1);
  }

  // A tag's data type alone is changed and saved: the grid refilled for the
  // new type and the same bytes selected again still differ from the stored
  // tag. Save follows every field, not the one changed last.
  void typeAloneIsSaved() {
    // The 16 digital outputs: two bytes.
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(2, 1, QStringLiteral("Speed@15@0@0@1@7@0@0")) == 1);
    Open(2);
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    page->cmdEdit->click();
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    QVERIFY(!page->cmdSave->isEnabled());
    page->cmbObjectType->setCurrentIndex(kInt);
    QVERIFY(page->cmdSave->isEnabled());
    QVERIFY(page->TagBitListView->selectedItems().isEmpty());
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("1")));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 1, 7}));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditChanged);
    QVERIFY(page->cmdSave->isEnabled());
    // The name changed and changed back leaves the type changed.
    page->txtTagName->setText(QStringLiteral("Speed2"));
    page->txtTagName->setText(QStringLiteral("Speed"));
    QVERIFY(page->cmdSave->isEnabled());
    // Back to WORD on the same bytes: nothing differs.
    page->cmbObjectType->setCurrentIndex(kWord);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("0")));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    QVERIFY(!page->cmdSave->isEnabled());
    // A byte order alone, and back.
    page->optFormat1->setChecked(true);
    QVERIFY(page->cmdSave->isEnabled());
    page->optFormat0->setChecked(true);
    QVERIFY(!page->cmdSave->isEnabled());

    page->cmbObjectType->setCurrentIndex(kInt);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("1")));
    page->cmdSave->click();
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(2, 1), QStringList{QStringLiteral("Speed@8@0@0@1@7@0@0")});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
  }

  // A tag that shares bytes with another (the engine takes such tags from a
  // file) is edited on its own bytes and renamed; it cannot reach further
  // into the other one.
  void overlappingTagIsRenamed() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("Level@15@0@0@1@7@0@0")) == 1);
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("Low@2@1@0@1@7@0@0")) == 1);
    Open(1);
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"---- Input Tags ----", "Level", "Low"}));
    page->TagListView->setCurrentRow(2);
    page->TagListView_Click();
    page->cmdEdit->click();
    QVERIFY(GridRow(page, QStringLiteral("1")) != nullptr);
    QVERIFY(GridRow(page, QStringLiteral("0")) == nullptr);
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{1, 0, 1, 7}));
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    page->txtTagName->setText(QStringLiteral("LowByte"));
    QVERIFY(page->cmdSave->isEnabled());
    page->cmdSave->click();
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), (QStringList{"Level@15@0@0@1@7@0@0", "LowByte@2@1@0@1@7@0@0"}));

    // The word: its own bytes 0 and 1 are offered; 2 and 3 reach no further
    // into the byte tag than before.
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    page->cmdEdit->click();
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 1, 7}));
    QVERIFY(!page->cmdSave->isEnabled());
    page->optFormat1->setChecked(true);
    page->cmdSave->click();
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0).value(0), QStringLiteral("Level@15@0@0@1@7@0@1"));
  }

  // The array box belongs to the panel's edit: off while a tag is only
  // shown, on while it is edited, off again after Cancel.
  void arrayBoxOnlyWhileEditing() {
    SetTagArraySetting(QStringLiteral("1"));
    // Two INTs: the ninth field marks the array, as the page writes one.
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Levels@8@0@0@3@7@0@0@1@2@")) == 1);
    Open(1);
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kInt));
    QVERIFY(!page->chkAsArray->isEnabled());
    page->cmdEdit->click();
    QVERIFY(page->chkAsArray->isEnabled());
    page->cmdCancelTag->click();
    QVERIFY(!page->chkAsArray->isEnabled());
    // Shown again after a new tag was begun on a type that offers arrays.
    page->cmdNew_Click();
    page->cmbObjectType->setCurrentIndex(kInt);
    QVERIFY(page->chkAsArray->isEnabled());
    page->cmdCancelTag->click();
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kInt));
    QVERIFY(!page->chkAsArray->isEnabled());
  }

  // The byte orders of a 64-bit tag in edit follow the same table as a change
  // of the type: Format 0 and Format 1.
  void byteOrdersOfA64BitTag() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Stamp@5@0@0@3@7@0@1")) == 1);
    Open(1);
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    page->cmdEdit->click();
    QVERIFY(page->optFormat0->isEnabled() && page->optFormat1->isEnabled());
    QVERIFY(!page->optFormat2->isEnabled() && !page->optFormat3->isEnabled());
    page->cmbObjectType->setCurrentIndex(kInt);
    page->cmbObjectType->setCurrentIndex(kDt);
    QVERIFY(page->optFormat0->isEnabled() && page->optFormat1->isEnabled());
    QVERIFY(!page->optFormat2->isEnabled() && !page->optFormat3->isEnabled());
  }

  void cancelTakesTagsBack() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Kept@2@0@0@0@7@0@0")) == 1);
    Open(1);
    page->cmdNew_Click();
    page->txtTagName->setText(QStringLiteral("Gone"));
    page->cmbObjectType->setCurrentIndex(kByte);
    page->TagBitListView_ItemClick(GridRow(page, QStringLiteral("2")));
    page->cmdAddTag->click();
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    page->cmdDeleteTag->click();
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Gone@2@2@0@2@7@0@0")});
    dlg->cmdCancel->click();
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Kept@2@0@0@0@7@0@0")});
  }

  void readOnlyListsAndChangesNothing() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Kept@2@0@0@0@7@0@0")) == 1);
    dlg = std::make_unique<PropertySlaveModule>();
    dlg->GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), false);
    page = dlg->Tags;
    dlg->PropertySlaveModuleTab->setCurrentIndex(2);
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"---- Input Tags ----", "Kept"}));
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    for (QWidget* w : std::initializer_list<QWidget*>{page->cmdNew, page->cmdEdit, page->cmdDeleteTag,
                                                      page->TagListView, page->txtTagName, page->cmbObjectType})
      QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
  }

  // A blank in the name is refused when the tag is added, not when the box
  // is left: a click on the grid acts, and both Cancels cancel.
  void blankInTheNameIsRefusedWhenAdding() {
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page->txtTagName, kPatience);
    QTest::keyClick(page->txtTagName, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(page->txtTagName, QStringLiteral("a b"));
    page->cmbObjectType->setCurrentIndex(kByte);
    QListWidget* grid = page->TagBitListView;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, RowCentre(page, QStringLiteral("1")));
    QCOMPARE(page->SelectedSpan().value_or(TagSpan{}), (TagSpan{1, 0, 1, 7}));
    QVERIFY(boxes->shown.isEmpty());

    // Adding tells why, and leaves the user in the name box.
    QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrSpaceInTagName"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page->txtTagName, kPatience);
    QCOMPARE(EngineTags(1, 0), QStringList());

    // The panel's Cancel, from the name box.
    QTest::mouseClick(page->cmdCancelTag, Qt::LeftButton);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    QCOMPARE(boxes->shown.size(), 1);

    // The dialog's Cancel, from the name box.
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page->txtTagName, kPatience);
    QTest::keyClicks(page->txtTagName, QStringLiteral(" x"));
    QVERIFY(page->txtTagName->text().contains(QLatin1Char(' ')));
    QTest::mouseClick(dlg->cmdCancel, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(EngineTags(1, 0), QStringList());
  }

  // In German as in English the Tags page shows every caption whole, and its
  // controls stay apart.
  void captionsFitInBothLanguages() {
    for (int entry : {2, 1}) {
      fx->slaveFx->main->LanguageMenuEntry(entry)->trigger();
      OpenShown(1);
      const QStringList cut = CutCaptions(page);
      QVERIFY2(cut.isEmpty(),
               qPrintable(Globals().LanguageName + QStringLiteral(": ") + cut.join(QStringLiteral("; "))));
      // The name box lies right of its label, inside the definition frame.
      QVERIFY(page->txtTagName->x() >= page->lblTagName->geometry().right());
      QVERIFY(page->frmTagDefinition->rect().contains(page->txtTagName->geometry()));
      for (QPushButton* button : {page->cmdAddTag, page->cmdAddBitTag, page->cmdCancelTag, page->cmdSave})
        QVERIFY2(!button->geometry().intersects(page->frmTagBits->geometry()), qPrintable(button->text()));
      dlg.reset();
    }
    QCOMPARE(Globals().LanguageName, QStringLiteral("English"));
  }

  // A tag name is typed with 32 characters: a letter typed at the bound, or
  // a paste that would overrun it, is refused and the message names the 32.
  void aNameAtItsBoundSaysSo() {
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), page->txtTagName, kPatience);
    QTest::keyClick(page->txtTagName, Qt::Key_A, Qt::ControlModifier);
    const QString name = QStringLiteral("Motor_speed_of_conveyor_belt_A12");
    QCOMPARE(name.size(), 32);
    QTest::keyClicks(page->txtTagName, name);
    QVERIFY(boxes->shown.isEmpty());
    QTest::keyClicks(page->txtTagName, QStringLiteral("3"));
    QApplication::clipboard()->setText(QStringLiteral("_B"));
    QTest::keyClick(page->txtTagName, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(page->txtTagName->text(), name);
    QCOMPARE(boxes->shown.size(), 2);
    for (const MessageBoxRequest& shown : boxes->shown)
      QCOMPARE(shown.text, LngText("/Error/ErrorTextTooLong").arg(32));
  }

  // A press on one row, a drag over further rows and the release: the tag
  // takes the type's width from the first row as a click does, or whole
  // elements of it when "as Array" is ticked. PPO 1 has twelve output bytes.
  void aDragIsShapedAsAClick_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("asArray");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("stored");  // type, start byte and bit, end byte and bit
    QTest::newRow("WORD over six bytes") << int(kWord) << false << 0 << 5 << "15@0@0@1@7";
    QTest::newRow("WORD dragged upwards") << int(kWord) << false << 5 << 0 << "15@0@0@1@7";
    QTest::newRow("INT array over six bytes") << int(kInt) << true << 0 << 5 << "8@0@0@5@7";
    QTest::newRow("INT array over five bytes: two") << int(kInt) << true << 1 << 5 << "8@1@0@4@7";
    QTest::newRow("DWORD array over six bytes: one") << int(kDword) << true << 2 << 7 << "6@2@0@5@7";
    QTest::newRow("BYTE over three bytes") << int(kByte) << false << 3 << 5 << "2@3@0@3@7";
    QTest::newRow("BYTE array over three bytes") << int(kByte) << true << 3 << 5 << "2@3@0@5@7";
  }
  void aDragIsShapedAsAClick() {
    QFETCH(int, type);
    QFETCH(bool, asArray);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, stored);
    SetTagArraySetting(QStringLiteral("1"));
    fx->AddModularSlave(5, kPpoGsd, {1});
    OpenShown(1);
    QVERIFY(page->optOutput->isChecked());
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->txtTagName->setText(QStringLiteral("Setpoint"));
    page->cmbObjectType->setCurrentIndex(type);
    if (asArray) QTest::mouseClick(page->chkAsArray, Qt::LeftButton, {}, QPoint(4, page->chkAsArray->height() / 2));
    QCOMPARE(page->chkAsArray->isChecked(), asArray);
    QCOMPARE(page->TagBitListView->count(), 12);

    QWidget* viewport = page->TagBitListView->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, RowCentre(page, QString::number(from)));
    for (int row = from; row != to;) {
      row += to > from ? 1 : -1;
      QTest::mouseMove(viewport, RowCentre(page, QString::number(row)));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, RowCentre(page, QString::number(to)));
    const QStringList span = stored.split(QLatin1Char('@'));
    QCOMPARE(page->TagBitListView->selectedItems().size(), span[3].toInt() - span[1].toInt() + 1);
    if (asArray) {
      const int elements = (span[3].toInt() - span[1].toInt() + 1) * 8 / TagTypeBitsOf(type);
      QCOMPARE(page->lblArraySizeValue->text(), QString::number(elements));
    }

    QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    QVERIFY(boxes->shown.isEmpty());
    const QStringList tags = EngineTags(1, 1);
    QCOMPARE(tags.size(), 1);
    QCOMPARE(tags[0].section(QLatin1Char('@'), 1, 5), stored);
  }

  // A save the engine refuses for another reason than a name says that
  // reason, under its own message, and the panel keeps the edit to be
  // corrected; the tag stays as it was. A BOOL in edit holds one bit: a
  // click, Ctrl held or not, chooses the bit anew, and the save is taken.
  void aRefusedSaveSaysWhyAndKeepsTheEdit() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("Speed@15@0@0@1@7@0@0")) == 1);
    OpenShown(1);
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    QTest::mouseClick(page->cmdEdit, Qt::LeftButton);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    page->cmbObjectType->setCurrentIndex(kBool);
    // Two bits, as no click of the grid selects them for a BOOL in edit.
    page->TagBitListView->clearSelection();
    for (const char* key : {"0_0", "0_1"}) GridRow(page, QString::fromLatin1(key))->setSelected(true);
    page->cmdSave_Click();
    QCOMPARE(boxes->shown.size(), 1);
    QVERIFY2(boxes->shown[0].text.startsWith(LngText("/Error/ErrSaveTag")), qPrintable(boxes->shown[0].text));
    QVERIFY2(boxes->shown[0].text.contains(QStringLiteral("a BOOL tag holds 1 bit, not 2")),
             qPrintable(boxes->shown[0].text));
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@15@0@0@1@7@0@0")});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditChanged);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("Speed"));
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kBool));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 0, 1}));
    // While the box was up another window walked another module's tags:
    // the next save still rewrites this module's tag.
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(3, 0, QStringLiteral("Other@2@0@0@0@7@0@0")) == 1);
    QCOMPARE(core.PBCORE_GetFirstTag(3, 0, QString(PbCore::kCapacity, QLatin1Char(' '))), 1);

    QWidget* viewport = page->TagBitListView->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("0_0")));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowCentre(page, QStringLiteral("0_1")));
    QCOMPARE(page->TagBitListView->selectedItems().size(), 1);
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 1, 0, 1}));
    // The byte row stands for its first bit.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("2")));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{2, 0, 2, 0}));
    boxes->shown.clear();
    QTest::mouseClick(page->cmdSave, Qt::LeftButton);
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@1@2@0@2@0@0@0")});
    QCOMPARE(EngineTags(3, 0), QStringList{QStringLiteral("Other@2@0@0@0@7@0@0")});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
  }

  // An add the engine refuses says its reason and keeps the panel; a BOOL's
  // byte row stands for its first bit, so a click on it adds a BOOL, while
  // bits chosen with Ctrl each become one through Add Bit Tag.
  void aRefusedAddSaysWhyAndKeepsThePanel() {
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->txtTagName->setText(QStringLiteral("Valve"));
    page->cmbObjectType->setCurrentIndex(kBool);
    QWidget* viewport = page->TagBitListView->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("0_0")));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowCentre(page, QStringLiteral("0_1")));
    QCOMPARE(page->TagBitListView->selectedItems().size(), 2);
    QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 1);
    QVERIFY2(boxes->shown[0].text.startsWith(LngText("/Error/ErrAddTag")), qPrintable(boxes->shown[0].text));
    QVERIFY2(boxes->shown[0].text.contains(QStringLiteral("a BOOL tag holds 1 bit, not 2")),
             qPrintable(boxes->shown[0].text));
    QVERIFY(EngineTags(1, 0).isEmpty());
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("Valve"));
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kBool));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 0, 1}));

    QTest::mouseClick(page->cmdAddBitTag, Qt::LeftButton);
    QCOMPARE(EngineTags(1, 0), (QStringList{"Valve_0_0@1@0@0@0@0@0@0", "Valve_0_1@1@0@1@0@1@0@0"}));

    boxes->shown.clear();
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->txtTagName->setText(QStringLiteral("Lamp"));
    page->cmbObjectType->setCurrentIndex(kBool);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("1")));
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{1, 0, 1, 0}));
    QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0).value(2), QStringLiteral("Lamp@1@1@0@1@0@0@0"));
  }

  // A type the module has no place for leaves the grid empty: the refusal
  // says so, in place of asking for a selection, under the title of what
  // was clicked, and the panel keeps what the user chose.
  void aTypeWithoutPlaceSaysSo() {
    PbCore& core = PbCore::Instance();
    // The 16 digital outputs: two bytes, too few for a DINT.
    QVERIFY(core.PBCORE_AddModuleTag(2, 1, QStringLiteral("Speed@15@0@0@1@7@0@0")) == 1);
    OpenShown(2);
    page->TagListView->setCurrentRow(1);
    page->TagListView_Click();
    QTest::mouseClick(page->cmdEdit, Qt::LeftButton);
    page->cmbObjectType->setCurrentIndex(kDint);
    QCOMPARE(page->TagBitListView->count(), 0);
    QVERIFY(page->cmdSave->isEnabled());
    QTest::mouseClick(page->cmdSave, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagNoPlaceOutput").arg(QStringLiteral("DINT"), "2"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrSaveTag"));
    QCOMPARE(EngineTags(2, 1), QStringList{QStringLiteral("Speed@15@0@0@1@7@0@0")});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditChanged);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("Speed"));
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kDint));
    // Where the type has a place, an empty selection is asked for still.
    boxes->shown.clear();
    page->cmbObjectType->setCurrentIndex(kByte);
    QVERIFY(page->TagBitListView->count() > 0);
    page->TagBitListView->clearSelection();
    QTest::mouseClick(page->cmdSave, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrNoBitSelected"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrSaveTag"));
    dlg->cmdOK->click();

    // The four input bytes, every bit held by one tag: no BOOL can be added.
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("All@6@0@0@3@7@0@0")) == 1);
    boxes->shown.clear();
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->txtTagName->setText(QStringLiteral("Valve"));
    page->cmbObjectType->setCurrentIndex(kBool);
    QVERIFY(page->optInput->isChecked());
    QCOMPARE(page->TagBitListView->count(), 0);
    QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text, LngText("/Error/ErrTagNoFreePlaceInput").arg(QStringLiteral("BOOL"), "4"));
    QCOMPARE(boxes->shown[0].title, LngText("/Error/ErrAddTag"));
    QCOMPARE(EngineTags(1, 0).size(), 1);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("Valve"));
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kBool));
  }

  // Unticking "as Array" brings a selection of several elements back to one.
  void untickingTheArrayLeavesOneElement() {
    SetTagArraySetting(QStringLiteral("1"));
    Open(1);
    page->cmdNew_Click();
    page->cmbObjectType->setCurrentIndex(kWord);
    page->chkAsArray->setChecked(true);
    for (const char* key : {"0", "1", "2", "3"}) GridRow(page, QString::fromLatin1(key))->setSelected(true);
    page->TagBitListView_MouseUp();
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 3, 7}));
    QCOMPARE(page->lblArraySizeValue->text(), QStringLiteral("2"));
    page->chkAsArray->setChecked(false);
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{0, 0, 1, 7}));
    QCOMPARE(page->lblArraySizeValue->text(), QStringLiteral("0"));
  }

  // A tag made with the keyboard alone, from the dialog's first page to OK:
  // Ctrl+Tab turns the pages, the grid is a Tab stop whose arrows move and
  // whose Space selects, Enter presses the focused button and, with the
  // focus on OK after the tag was added, the dialog's default button.
  void aTagByKeyboardAlone() {
    dlg = std::make_unique<PropertySlaveModule>();
    dlg->GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), true);
    page = dlg->Tags;
    dlg->show();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
    QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 0);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 2);
    QCOMPARE(QApplication::focusWidget(), dlg->cmdOK);
    Press(Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 1);
    Press(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 2);

    QVERIFY(TabTo(page->cmdNew));
    Press(Qt::Key_Return);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QCOMPARE(QApplication::focusWidget(), page->txtTagName);
    Press(Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Speed"));
    Press(Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), page->cmbObjectType);
    Press(Qt::Key_End);
    QCOMPARE(page->cmbObjectType->currentIndex(), int(kWord));

    // The grid comes before the panel's buttons.
    QVERIFY(TabTo(page->TagBitListView, {page->cmdAddTag}));
    Press(Qt::Key_Down);
    Press(Qt::Key_Down);
    QVERIFY(page->TagBitListView->selectedItems().isEmpty());
    Press(Qt::Key_Space);
    QCOMPARE(page->SelectedSpan().value_or(TagSpan{}), (TagSpan{2, 0, 3, 7}));
    // Shift and an arrow stretch the selection as a drag does: one word.
    Press(Qt::Key_Up, Qt::ShiftModifier);
    QCOMPARE(page->SelectedSpan().value_or(TagSpan{}), (TagSpan{1, 0, 2, 7}));
    Press(Qt::Key_Down, Qt::ShiftModifier);
    Press(Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(page->SelectedSpan().value_or(TagSpan{}), (TagSpan{2, 0, 3, 7}));

    QVERIFY(TabTo(page->cmdAddTag));
    Press(Qt::Key_Return);
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@15@2@0@3@7@0@0")});
    QVERIFY(TabTo(dlg->cmdOK));
    Press(Qt::Key_Return);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Speed@15@2@0@3@7@0@0")});
  }

  // Enter in the definition panel, the focus in the name box, adds the new
  // tag or saves the edited one as a click on the enabled Add tag or Save
  // tag does; the dialog stays open. Each type the page offers, on the
  // twelve output bytes of PPO 1: the new tag on byte 0 (a BOOL on its first
  // bit), the edited one renamed.
  void enterAddsOrSavesThePendingTag_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("edited");
    for (int type = 1; type < kTagTypes; ++type) {
      for (bool edited : {false, true})
        QTest::addRow("%s, %s", kTypeNames[type], edited ? "edited" : "new") << type << edited;
    }
  }
  void enterAddsOrSavesThePendingTag() {
    QFETCH(int, type);
    QFETCH(bool, edited);
    PbCore& core = PbCore::Instance();
    fx->AddModularSlave(5, kPpoGsd, {1});
    const int bits = TagTypeBitsOf(type);
    const QString span = bits == 1 ? QStringLiteral("0@0@0@0") : QStringLiteral("0@0@%1@7").arg(bits / 8 - 1);
    const QString stored = QStringLiteral("%1@%2@0@0").arg(type).arg(span);
    if (edited) QCOMPARE(core.PBCORE_AddModuleTag(1, 1, QStringLiteral("K1@") + stored), 1);
    OpenShown(1);
    QVERIFY(page->optOutput->isChecked());
    QWidget* viewport = page->TagBitListView->viewport();
    if (edited) {
      page->TagListView->setCurrentRow(1);
      page->TagListView_DblClick();
      QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    } else {
      QTest::mouseClick(page->cmdNew, Qt::LeftButton);
      page->cmbObjectType->setCurrentIndex(type);
      QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("0")));
    }
    QTest::mouseClick(page->txtTagName, Qt::LeftButton);
    page->txtTagName->selectAll();
    QTest::keyClicks(page->txtTagName, QStringLiteral("K2"));
    QVERIFY(page->TagPending());
    QVERIFY(edited ? page->cmdSave->isEnabled() : page->cmdAddTag->isEnabled());
    QTest::keyClick(page->txtTagName, Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(dlg->isVisible());
    QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->shown.value(0).text));
    QCOMPARE(EngineTags(1, 1), QStringList{QStringLiteral("K2@") + stored});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    QVERIFY(!page->TagPending());
    QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
    QVERIFY(!dlg->isVisible());
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 1), QStringList{QStringLiteral("K2@") + stored});
  }

  // Several bits of a BOOL, selected with the mouse and Ctrl: Add tag takes
  // one bit of a BOOL, so Enter in the panel and the Yes of the question at
  // OK run Add bit tags, the one command that takes them. A BOOL array over
  // the bits is one tag: Add tag's.
  void severalBitsOfABoolAreAddedAsBitTags_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<bool>("array");
    QTest::newRow("Enter") << "enter" << false;
    QTest::newRow("OK, Yes") << "ok" << false;
    QTest::newRow("Enter, arrays switched on, the box left off") << "enter" << true;
  }
  void severalBitsOfABoolAreAddedAsBitTags() {
    QFETCH(QString, road);
    QFETCH(bool, array);
    if (array) SetTagArraySetting(QStringLiteral("1"));
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->cmbObjectType->setCurrentIndex(kBool);
    // With arrays switched on the page offers a BOOL its array box; left
    // off, the bits are bit tags all the same.
    if (array) QVERIFY(page->chkAsArray->isEnabled() && !page->chkAsArray->isChecked());
    QWidget* viewport = page->TagBitListView->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, RowCentre(page, QStringLiteral("0_2")));
    QTest::mouseClick(viewport, Qt::LeftButton, Qt::ControlModifier, RowCentre(page, QStringLiteral("0_5")));
    QCOMPARE(page->TagBitListView->selectedItems().size(), 2);
    QTest::mouseClick(page->txtTagName, Qt::LeftButton);
    page->txtTagName->selectAll();
    QTest::keyClicks(page->txtTagName, QStringLiteral("Valve"));
    if (road == QLatin1String("enter")) {
      QTest::keyClick(page->txtTagName, Qt::Key_Return);
      QVERIFY(dlg->isVisible());
      QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->shown.value(0).text));
      QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    } else {
      boxes->answers = {MsgAnsYes};
      QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
      QVERIFY2(boxes->shown.size() == 1, qPrintable(boxes->shown.value(1).text));
      QVERIFY(!dlg->isVisible());
    }
    const QStringList expected{"Valve_0_2@1@0@2@0@2@0@0", "Valve_0_5@1@0@5@0@5@0@0"};
    QCOMPARE(EngineTags(1, 0), expected);
    // The question names what its Yes added: the bit tags, with their count,
    // not a tag "Valve".
    if (road == QLatin1String("ok")) {
      const QString question = boxes->shown[0].text;
      for (const QString& tag : expected)
        QVERIFY2(question.contains(QLatin1Char('"') + tag.section(QLatin1Char('@'), 0, 0) + QLatin1Char('"')),
                 qPrintable(question));
      QVERIFY2(!question.contains(QStringLiteral("\"Valve\"")), qPrintable(question));
      QVERIFY2(question.contains(QString::number(expected.size())), qPrintable(question));
    }
  }

  // With arrays switched on and the box checked, bits of a BOOL selected
  // with the mouse and Shift over a byte boundary are one array tag, its
  // element count their number, whichever command adds it: Add tag, Enter in
  // the panel, or the Yes of the question at OK, which names that one tag.
  void aBoolArrayIsOneTagOverItsBits_data() {
    QTest::addColumn<QString>("road");
    QTest::newRow("Add tag") << "add";
    QTest::newRow("Enter") << "enter";
    QTest::newRow("OK, Yes") << "ok";
  }
  void aBoolArrayIsOneTagOverItsBits() {
    QFETCH(QString, road);
    SetTagArraySetting(QStringLiteral("1"));
    fx->AddModularSlave(5, kPpoGsd, {1});
    OpenShown(1);
    QVERIFY(page->optOutput->isChecked());
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->cmbObjectType->setCurrentIndex(kBool);
    QVERIFY(page->chkAsArray->isEnabled());
    QTest::mouseClick(page->chkAsArray, Qt::LeftButton, {}, QPoint(4, page->chkAsArray->height() / 2));
    QVERIFY(page->chkAsArray->isChecked());
    QWidget* viewport = page->TagBitListView->viewport();
    for (const auto& [key, modifiers] :
         {std::pair{"3_2", Qt::KeyboardModifiers{}}, std::pair{"4_1", Qt::KeyboardModifiers{Qt::ShiftModifier}}}) {
      QListWidgetItem* row = GridRow(page, QString::fromLatin1(key));
      QVERIFY(row != nullptr);
      page->TagBitListView->scrollToItem(row);
      QTest::mouseClick(viewport, Qt::LeftButton, modifiers, RowCentre(page, QString::fromLatin1(key)));
    }
    QCOMPARE(page->SelectedSpan().value(), (TagSpan{3, 2, 4, 1}));
    QCOMPARE(page->lblArraySizeValue->text(), QStringLiteral("8"));
    QTest::mouseClick(page->txtTagName, Qt::LeftButton);
    page->txtTagName->selectAll();
    QTest::keyClicks(page->txtTagName, QStringLiteral("Flags"));
    if (road == QLatin1String("add")) {
      QTest::mouseClick(page->cmdAddTag, Qt::LeftButton);
    } else if (road == QLatin1String("enter")) {
      QTest::keyClick(page->txtTagName, Qt::Key_Return);
    } else {
      boxes->answers = {MsgAnsYes};
      QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
      QVERIFY2(boxes->shown.size() == 1, qPrintable(boxes->shown.value(1).text));
      const QString question = boxes->shown[0].text;
      QVERIFY2(question.contains(QStringLiteral("\"Flags\"")) && !question.contains(QStringLiteral("Flags_")),
               qPrintable(question));
      QVERIFY(!dlg->isVisible());
    }
    if (road != QLatin1String("ok")) {
      QVERIFY2(boxes->shown.isEmpty(), qPrintable(boxes->shown.value(0).text));
      QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
    }
    QCOMPARE(EngineTags(1, 1), QStringList{QStringLiteral("Flags@1@3@2@4@1@0@0")});
  }

  // Enter where the panel's button is not enabled (an edit that changed
  // nothing) goes on to the dialog's OK, which has nothing to ask; a
  // refused Enter (a name the engine splits at) says why and keeps the tag.
  // A new tag as New offers it holds nothing of the user's: not pending.
  void enterWithoutAnEnabledButtonOrRefused() {
    QVERIFY(PbCore::Instance().PBCORE_AddModuleTag(1, 0, QStringLiteral("K1@2@0@0@0@7@0@0")) == 1);
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QVERIFY(!page->TagPending());
    page->cmbObjectType->setCurrentIndex(kByte);
    QVERIFY(page->TagPending());
    QTest::mouseClick(page->TagBitListView->viewport(), Qt::LeftButton, {}, RowCentre(page, QStringLiteral("1")));
    QTest::mouseClick(page->txtTagName, Qt::LeftButton);
    page->txtTagName->selectAll();
    QTest::keyClicks(page->txtTagName, QStringLiteral("K@2"));
    QTest::keyClick(page->txtTagName, Qt::Key_Return);
    QVERIFY(dlg->isVisible());
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("K1@2@0@0@0@7@0@0")});
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("K@2"));
    QTest::mouseClick(page->cmdCancelTag, Qt::LeftButton);

    boxes->shown.clear();
    page->TagListView->setCurrentRow(1);
    page->TagListView_DblClick();
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateEditUnchanged);
    QTest::mouseClick(page->txtTagName, Qt::LeftButton);
    QTest::keyClick(page->txtTagName, Qt::Key_Return);
    QVERIFY(!dlg->isVisible());
    QVERIFY(boxes->shown.isEmpty());
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("K1@2@0@0@0@7@0@0")});
  }

  // OK over a tag pending in the panel asks, naming it, on the tag page: Yes
  // adds or saves it as its button does and closes, No discards it and
  // closes, Cancel stays with the tag as it was; a page looked at in
  // between keeps the tag.
  void okOverAPendingTagAsks_data() {
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("otherPage");  // OK pressed on the first page
    for (bool edited : {false, true}) {
      const char* kind = edited ? "edited" : "new";
      QTest::addRow("%s, Yes", kind) << edited << int(MsgAnsYes) << false;
      QTest::addRow("%s, No", kind) << edited << int(MsgAnsNo) << false;
      QTest::addRow("%s, Cancel", kind) << edited << int(MsgAnsCancel) << false;
      QTest::addRow("%s, Yes, OK on another page", kind) << edited << int(MsgAnsYes) << true;
    }
  }
  void okOverAPendingTagAsks() {
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, otherPage);
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("K1@2@0@0@0@7@0@0")) == 1);
    OpenShown(1);
    if (edited) {
      page->TagListView->setCurrentRow(1);
      page->TagListView_DblClick();
    } else {
      QTest::mouseClick(page->cmdNew, Qt::LeftButton);
      page->cmbObjectType->setCurrentIndex(kByte);
      QTest::mouseClick(page->TagBitListView->viewport(), Qt::LeftButton, {}, RowCentre(page, QStringLiteral("1")));
    }
    page->txtTagName->setText(QStringLiteral("K2"));
    QVERIFY(page->TagPending());
    // Another page looked at in between keeps the tag.
    if (otherPage) {
      const QPoint tab = dlg->PropertySlaveModuleTab->tabBar()->tabRect(0).center();
      QTest::mouseClick(dlg->PropertySlaveModuleTab->tabBar(), Qt::LeftButton, {}, tab);
      QCOMPARE(dlg->PropertySlaveModuleTab->currentIndex(), 0);
      QVERIFY(page->TagPending());
    }
    const QString taken = edited ? QStringLiteral("K2@2@0@0@0@7@0@0") : QStringLiteral("K2@2@1@0@1@7@0@0");
    boxes->answers = {answer};
    int pageAsked = -1;
    boxes->whileShown = [&](const MessageBoxRequest&) { pageAsked = dlg->PropertySlaveModuleTab->currentIndex(); };
    QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
    boxes->whileShown = nullptr;
    QCOMPARE(boxes->shown.size(), 1);
    QCOMPARE(boxes->shown[0].text,
             LngText(edited ? "/Question/TagNotSaved" : "/Question/TagNotAdded").arg(QStringLiteral("\"K2\"")));
    QCOMPARE(boxes->shown[0].style & 7, int(MsgYesNoCancel));
    QCOMPARE(pageAsked, 2);
    const QStringList tags = EngineTags(1, 0);
    if (answer == MsgAnsCancel) {
      QVERIFY(dlg->isVisible());
      QVERIFY(page->TagPending());
      QCOMPARE(page->txtTagName->text(), QStringLiteral("K2"));
      QCOMPARE(tags.size(), 1);
      QCOMPARE(tags[0], QStringLiteral("K1@2@0@0@0@7@0@0"));
      return;
    }
    QVERIFY(!dlg->isVisible());
    QStringList expected{QStringLiteral("K1@2@0@0@0@7@0@0")};
    if (answer == MsgAnsYes) expected = edited ? QStringList{taken} : QStringList{expected[0], taken};
    QCOMPARE(tags, expected);
  }

  // A refused Yes says why and keeps the dialog and the tag; Escape leaves
  // as ever, asking nothing and taking the tags back.
  void aRefusedYesStaysAndEscapeAsksNothing() {
    OpenShown(1);
    QTest::mouseClick(page->cmdNew, Qt::LeftButton);
    page->txtTagName->setText(QStringLiteral("K2"));
    page->cmbObjectType->setCurrentIndex(kByte);
    QVERIFY(page->TagBitListView->selectedItems().isEmpty());
    boxes->answers = {MsgAnsYes};
    QTest::mouseClick(dlg->cmdOK, Qt::LeftButton);
    QCOMPARE(boxes->shown.size(), 2);
    QCOMPARE(boxes->shown[1].text, LngText("/Error/ErrNoBitSelected"));
    QVERIFY(dlg->isVisible());
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateNew);
    QCOMPARE(page->txtTagName->text(), QStringLiteral("K2"));
    boxes->shown.clear();
    QTest::keyClick(page->txtTagName, Qt::Key_Escape);
    QVERIFY(!dlg->isVisible());
    QVERIFY(boxes->shown.isEmpty());
    QVERIFY(EngineTags(1, 0).isEmpty());
  }

  // A tag name the list cuts shows whole, as plain text, on hover; one that
  // fits shows none.
  void cutNamesShowWholeOnHover() {
    const QString name = QStringLiteral("Motor_<b>_WWWWWWWWWWWWWWWWWWWWWW");
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, name + QStringLiteral("@2@0@0@0@7@0@0")) == 1);
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("Short@2@1@0@1@7@0@0")) == 1);
    OpenShown(1);
    QListWidget* list = page->TagListView;
    QCOMPARE(ListTexts(list), (QStringList{"---- Input Tags ----", name, "Short"}));
    QVERIFY(list->fontMetrics().horizontalAdvance(name) > list->viewport()->width());
    QCOMPARE(HoverText(list->viewport(), list->visualItemRect(list->item(1)).center()), name);
    QCOMPARE(HoverText(list->viewport(), list->visualItemRect(list->item(2)).center()), QString());
  }

  // Monitor mode opens the dialog read-only; the bus view's cycle reads
  // another station's diagnosis, making it the engine's current slave, before
  // the user comes to the tag page: the page lists the tags of its own module.
  void monitorCycleLeavesTheTagPageOnItsModule() {
    PbCore& core = PbCore::Instance();
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("Kept@2@0@0@0@7@0@0")) == 1);
    SlaveDialogFixture::AddSlave(1, 6, kModularGsd, QStringLiteral("Station 6"));
    QVERIFY(core.PBCORE_SetActiveSlave(1, 6) >= 0);
    QVERIFY(core.PBCORE_AddSlaveModule(1, kAi2) > 0);
    QVERIFY(core.PBCORE_AddModuleTag(1, 0, QStringLiteral("Foreign@2@0@0@0@7@0@0")) == 1);
    fx->slaveFx->main->MonitorModify = true;
    QVERIFY(core.PBCORE_SetActiveSlave(1, 4) >= 0);
    dlg = std::make_unique<PropertySlaveModule>();
    dlg->GetDataFromMainForm(fx->Row(1, 2), 1, fx->rows.get(), false);
    page = dlg->Tags;
    SlaveDialogFixture::PollDiagnosis(6);
    dlg->PropertySlaveModuleTab->setCurrentIndex(2);
    fx->slaveFx->main->MonitorModify = false;
    QCOMPARE(ListTexts(page->TagListView), (QStringList{"---- Input Tags ----", "Kept"}));
    dlg->cmdCancel->click();
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Kept@2@0@0@0@7@0@0")});
    QVERIFY(core.PBCORE_SetActiveSlave(1, 6) >= 0);
    QCOMPARE(EngineTags(1, 0), QStringList{QStringLiteral("Foreign@2@0@0@0@7@0@0")});
  }

 private:
  // Opened on the tag page, shown and active: the keys and clicks a user
  // gives.
  void OpenShown(int itemId) {
    Open(itemId);
    dlg->show();
    dlg->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dlg.get()));
  }
  // A key pressed where the focus is.
  static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QTest::keyClick(focus, key, modifiers);
  }
  // Tab pressed until `target` has the focus, passing none of `before`;
  // false when a round of the dialog's stops does not reach it.
  static bool TabTo(QWidget* target, const QList<QWidget*>& before = {}) {
    for (int i = 0; i < 40 && QApplication::focusWidget() != target; ++i) {
      if (before.contains(QApplication::focusWidget())) return false;
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
  }
  static QPoint RowCentre(ModuleTagPage* page, const QString& key) {
    QListWidgetItem* row = GridRow(page, key);
    return row != nullptr ? page->TagBitListView->visualItemRect(row).center() : QPoint(-1, -1);
  }

  void Open(int itemId) {
    dlg = std::make_unique<PropertySlaveModule>();
    dlg->GetDataFromMainForm(fx->Row(itemId, 2), static_cast<int16_t>(itemId), fx->rows.get(), true);
    page = dlg->Tags;
    QVERIFY(page != nullptr);
    dlg->PropertySlaveModuleTab->setCurrentIndex(2);
    QCOMPARE(page->TagEditState(), ModuleTagPage::StateShowing);
  }

  std::unique_ptr<ModuleDialogFixture> fx;
  std::unique_ptr<PropertySlaveModule> dlg;
  ModuleTagPage* page = nullptr;
  ScriptedMessageBoxes* boxes = nullptr;
};

QTEST_MAIN(TestModuleTags)
#include "test_moduletags.moc"
