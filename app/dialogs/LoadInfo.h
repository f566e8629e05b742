// The information window of a project load: the notes the engine collected
// while it read a project file, under an explanatory text. Shown modally only
// when there is at least one note; each load starts with an empty list. A
// catalog change that brought the open project in line shows its notes in
// the same window, under a caption and text of its own: nothing was loaded.
#pragma once

#include <QDialog>
#include <QStringList>

#include "project/ProjectLoading.h"

class QLabel;
class QListWidget;
class QPushButton;

class LoadInfo : public QDialog {
  Q_OBJECT

 public:
  explicit LoadInfo(QWidget* parent = nullptr);

  // The load step: the explanatory text of the occasion from the language
  // document. False when the text is missing; the window is then neither
  // filled nor shown.
  bool Form_Load(NotesOccasion occasion = NotesOccasion::ProjectLoad);

  // Shows the notes, one entry each in the order given; nothing without
  // notes or without the explanatory text. True when the window was shown.
  static bool ShowMessages(const QStringList& messages, QWidget* owner = nullptr,
                           NotesOccasion occasion = NotesOccasion::ProjectLoad);
  // Collects the engine's notes of the last project load and shows them.
  static bool ShowEngineLoadMessages(QWidget* owner = nullptr);
  // The engine's notes of the last project load, in delivery order.
  static QStringList EngineLoadMessages();

  QLabel* StaticText = nullptr;
  QListWidget* LoadInfoList = nullptr;  // the design's list `LoadInfo`
  QPushButton* cmdOK = nullptr;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private slots:
  void cmdOK_Click();
};
