#include "dialogs/LoadInfo.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QResizeEvent>

#include "services/Conversions.h"
#include "services/PbCore.h"
#include "services/PbCoreMarks.h"
#include "services/TrellanXml.h"

namespace {

// A project cannot hold more notes than this; a loop that never ends would
// hang the program, so the question stops here at the latest.
constexpr int kMaxLoadNotes = 100000;

}  // namespace

LoadInfo::LoadInfo(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("LoadInfo"));
  setAttribute(Qt::WA_DeleteOnClose);
  // The design's size is the least; a user with many or long notes makes
  // the window larger, and the list takes what is gained.
  resize(TwipsToPixels(QSize(6150, 4500)));
  setMinimumSize(size());
  setSizeGripEnabled(true);
  // The caption and the button text until the language's are set.
  setWindowTitle(QStringLiteral("Load XML"));
  StaticText = new QLabel(QStringLiteral("Info Text"), this);
  StaticText->setObjectName(QStringLiteral("StaticText"));
  StaticText->setGeometry(TwipsToPixels(QRect(120, 120, 5895, 495)));
  StaticText->setWordWrap(true);
  LoadInfoList = new QListWidget(this);
  LoadInfoList->setObjectName(QStringLiteral("LoadInfo"));
  LoadInfoList->setGeometry(TwipsToPixels(QRect(120, 840, 5895, 2790)));
  // A note names where it stands and what changed: it is read whole, wrapped
  // at the list's width, not scrolled to sideways.
  LoadInfoList->setWordWrap(true);
  LoadInfoList->setTextElideMode(Qt::ElideNone);
  LoadInfoList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  LoadInfoList->setResizeMode(QListView::Adjust);
  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setGeometry(TwipsToPixels(QRect(2520, 3960, 1095, 375)));
  cmdOK->setDefault(true);
  connect(cmdOK, &QPushButton::clicked, this, &LoadInfo::cmdOK_Click);
}

// The notes are the engine's, in its English; the window around them is in
// the program's language.
bool LoadInfo::Form_Load(NotesOccasion occasion) {
  QString textKey = QStringLiteral("/LoadInfo/OldTagTranslation");
  QString captionKey = QStringLiteral("/LoadInfo/Caption");
  if (occasion == NotesOccasion::CatalogChange) {
    textKey = QStringLiteral("/LoadInfo/CatalogChange");
    captionKey = QStringLiteral("/LoadInfo/CatalogCaption");
  } else if (occasion == NotesOccasion::Change) {
    textKey = QStringLiteral("/LoadInfo/Change");
    captionKey = QStringLiteral("/LoadInfo/ChangeCaption");
  }
  const auto text = Lng(textKey);
  if (!text) return false;
  StaticText->setText(*text);
  if (const auto caption = Lng(captionKey)) setWindowTitle(*caption);
  if (const auto ok = Lng(QStringLiteral("/CmdOk"))) cmdOK->setText(*ok);
  return true;
}

// The text keeps its height across the top, the button its size centred at
// the bottom; the list fills what lies between.
void LoadInfo::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  if (StaticText == nullptr || LoadInfoList == nullptr || cmdOK == nullptr) return;
  const QSize design = TwipsToPixels(QSize(6150, 4500));
  const int grow = width() - design.width();
  const int rise = height() - design.height();
  StaticText->setGeometry(TwipsToPixels(QRect(120, 120, 5895, 495)).adjusted(0, 0, grow, 0));
  LoadInfoList->setGeometry(TwipsToPixels(QRect(120, 840, 5895, 2790)).adjusted(0, 0, grow, rise));
  cmdOK->setGeometry(TwipsToPixels(QRect(2520, 3960, 1095, 375)).translated(grow / 2, rise));
}

void LoadInfo::cmdOK_Click() {
  close();
}

bool LoadInfo::ShowMessages(const QStringList& messages, QWidget* owner, NotesOccasion occasion) {
  if (messages.isEmpty()) return false;
  auto* window = new LoadInfo(owner);
  if (!window->Form_Load(occasion)) {
    delete window;
    return false;
  }
  window->LoadInfoList->addItems(messages);
  window->exec();
  return true;
}

QStringList LoadInfo::EngineLoadMessages() {
  QStringList messages;
  PbCore& core = PbCore::Instance();
  for (int n = 0; n < kMaxLoadNotes; ++n) {
    // Each note is the text alone: what stands after its end in the buffer
    // is not part of it.
    if (core.PBCORE_LoadXML_GetLoadInfo(QString(PbCore::kCapacity, QLatin1Char(' '))) != 0) break;
    messages.append(LoadNoteText(QString::fromLatin1(core.Transfer()->data)));
  }
  return messages;
}

bool LoadInfo::ShowEngineLoadMessages(QWidget* owner) {
  return ShowMessages(EngineLoadMessages(), owner);
}
