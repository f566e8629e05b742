// Answers the slave properties dialog that a bus view opens modally: the
// tests that re-address or rename a slave through it share this.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

#include "dialogs/slave/PropertyDPSlave.h"
#include "dialogs/slave/SlaveAddressList.h"

// Runs `open`, and once the slave properties dialog it brings up is shown
// hands it to `answer`, which closes it. True when the dialog came and has
// closed again.
inline bool WithSlaveDialog(const std::function<void()>& open, const std::function<void(PropertyDPSlave*)>& answer) {
  bool seen = false;
  QTimer poll;
  poll.setInterval(20);
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<PropertyDPSlave*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    poll.stop();
    seen = true;
    answer(dialog);
  });
  poll.start();
  open();
  return QTest::qWaitFor([&] { return seen && QApplication::activeModalWidget() == nullptr; });
}

// Selects `address` in the dialog's address list.
inline void SelectSlaveAddress(PropertyDPSlave* dialog, int32_t address) {
  for (int i = 0; i < dialog->lstSlaveAddr->count(); ++i) {
    if (AddressOfItem(dialog->lstSlaveAddr->item(i)->text()) == address) dialog->lstSlaveAddr->setCurrentRow(i);
  }
}

// Runs `open`, and once the dialog it brings up is shown gives the slave
// `designation` and `address` and presses OK. True when the dialog came and
// has closed again.
inline bool AnswerSlaveDialog(const std::function<void()>& open, const QString& designation, int32_t address) {
  return WithSlaveDialog(open, [&](PropertyDPSlave* dialog) {
    dialog->txtDesignation->setText(designation);
    SelectSlaveAddress(dialog, address);
    dialog->cmdOK->click();
  });
}
