#include "busview/BusViewKeys.h"

#include <QKeyEvent>
#include <QKeySequence>

namespace {

// The modifiers that tell one command from another: the keypad's and the
// layout group's flags say where a key is, not what it means.
Qt::KeyboardModifiers CommandModifiers(const QKeyEvent& event) {
  return event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
}

BusViewKey CommandOf(const QKeyEvent& press) {
  // The platform's clipboard keys first: Shift+Delete is Cut there.
  if (press.matches(QKeySequence::Cut)) return BusViewKey::Cut;
  if (press.matches(QKeySequence::Copy)) return BusViewKey::Copy;
  if (press.matches(QKeySequence::Paste)) return BusViewKey::Paste;
  const int key = press.key();
  // Delete removes the station or module whatever else is held.
  if (press.matches(QKeySequence::Delete) || key == Qt::Key_Delete) return BusViewKey::Delete;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) return BusViewKey::Open;

  const Qt::KeyboardModifiers modifiers = CommandModifiers(press);
  if (key == Qt::Key_D && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) return BusViewKey::PreviousStation;
  if (modifiers != Qt::ControlModifier) return BusViewKey::None;
  switch (key) {
    case Qt::Key_D:
      return BusViewKey::NextStation;
    case Qt::Key_G:
      return BusViewKey::ToCatalog;
    case Qt::Key_L:
      return BusViewKey::ToLists;
    case Qt::Key_B:
      return BusViewKey::ToGraphic;
    default:
      return BusViewKey::None;
  }
}

}  // namespace

KeyStroke KeyStroke::Of(const QKeyEvent& press) {
  KeyStroke stroke;
  stroke.command = CommandOf(press);
  stroke.key = static_cast<Qt::Key>(press.key());
  stroke.modifiers = CommandModifiers(press);
  return stroke;
}

int PressedKeys::Identity(const QKeyEvent& event) {
  // The key as the keyboard knows it: a symbol key may report another Qt key
  // when Shift goes up before it. Events made in code have no scan code.
  return event.nativeScanCode() != 0 ? static_cast<int>(event.nativeScanCode()) : event.key();
}

KeyStroke PressedKeys::Press(const QKeyEvent& press) {
  const int identity = Identity(press);
  if (press.isAutoRepeat()) {
    if (const auto held = down_.find(identity); held != down_.end()) return held->second;
  }
  const KeyStroke stroke = KeyStroke::Of(press);
  down_[identity] = stroke;
  return stroke;
}

KeyStroke PressedKeys::Release(const QKeyEvent& release) {
  const auto pressed = down_.find(Identity(release));
  if (pressed == down_.end()) {
    KeyStroke elsewhere;
    elsewhere.key = static_cast<Qt::Key>(release.key());
    elsewhere.modifiers = CommandModifiers(release);
    return elsewhere;
  }
  const KeyStroke stroke = pressed->second;
  down_.erase(pressed);
  return stroke;
}
