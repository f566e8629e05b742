#pragma once

#include <deque>
#include <mutex>

#include "qvmlink.h"

namespace qvm {

// The answers of a serial path, oldest first. The sending thread pushes and
// another thread may take them out at the same time.
class MailQueue {
 public:
  void Push(const QvsMailbox& mail);
  // Copies the oldest answer into `mail` and removes it; false when empty.
  bool Pop(QvsMailbox& mail);
  void Clear();
  size_t Size() const;

 private:
  mutable std::mutex mutex_;
  std::deque<QvsMailbox> mails_;
};

}  // namespace qvm
