/*
 * Keeps the last failure's text and codes behind one mutex, which each method holds for its whole
 * body. Setters change one field at a time, so a snapshot taken between two of them mixes old and
 * new values.
 */
#include "core/ErrorState.h"

#include <utility>

namespace pb {

void ErrorState::SetText(std::string text) {
  std::lock_guard lock(mutex_);
  state_.lastErrorText = std::move(text);
  // Raised under the same lock as the text, and even when the new text equals the old one.
  ++textSerial_;
}

uint64_t ErrorState::TextSerial() const {
  std::lock_guard lock(mutex_);
  return textSerial_;
}

void ErrorState::SetExtErrorCode(int32_t code) {
  std::lock_guard lock(mutex_);
  state_.extErrorCode = code;
}

void ErrorState::SetCommLogWritten(int32_t flag) {
  std::lock_guard lock(mutex_);
  state_.commLogWritten = flag;
}

void ErrorState::SetLastLinkStatus(int32_t status) {
  std::lock_guard lock(mutex_);
  state_.lastLinkStatus = status;
}

ErrorSnapshot ErrorState::Snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void ErrorState::Clear() {
  std::lock_guard lock(mutex_);
  // textSerial_ is left running, so a serial noted before a Clear still compares correctly.
  state_ = ErrorSnapshot{};
}

}  // namespace pb
