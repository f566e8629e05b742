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
  void SetExtErrorCode(int32_t code);
  void SetCommLogWritten(int32_t flag);
  void SetLastLinkStatus(int32_t status);
  ErrorSnapshot Snapshot() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  ErrorSnapshot state_;
};

}  // namespace pb
