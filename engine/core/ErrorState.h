// The engine's last-failure state. Worker threads write it, the program reads
// it through PBCORE_GetExtErrorInfo; every access is under the lock and readers
// get a copy.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

namespace pb {

struct ErrorSnapshot {
  std::string lastErrorText;
  int32_t extErrorCode = 0;
  int32_t commLogWritten = 0;
  int32_t lastLinkStatus = 0;
};

class ErrorState {
 public:
  void SetText(std::string text);
  // Counts the texts set, so that a caller can tell whether a failure left one.
  uint64_t TextSerial() const;
  void SetExtErrorCode(int32_t code);
  void SetCommLogWritten(int32_t flag);
  void SetLastLinkStatus(int32_t status);
  ErrorSnapshot Snapshot() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  ErrorSnapshot state_;
  uint64_t textSerial_ = 0;
};

}  // namespace pb
