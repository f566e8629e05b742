/*
 * Each operation holds the mutex for its whole body, so in Pop no other thread can empty the queue
 * between the test and the removal.
 */
#include "MailQueue.h"

namespace qvm {

void MailQueue::Push(const QvsMailbox& mail) {
  std::lock_guard lock(mutex_);
  mails_.push_back(mail);
}

bool MailQueue::Pop(QvsMailbox& mail) {
  std::lock_guard lock(mutex_);
  if (mails_.empty()) return false;
  mail = mails_.front();
  mails_.pop_front();
  return true;
}

void MailQueue::Clear() {
  std::lock_guard lock(mutex_);
  mails_.clear();
}

size_t MailQueue::Size() const {
  std::lock_guard lock(mutex_);
  return mails_.size();
}

}  // namespace qvm
