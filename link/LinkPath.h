#pragma once

#include <cstdint>

#include "MailQueue.h"
#include "qvmlink.h"

// One open path. On a driver path `handle` is the driver's own path handle; on
// a serial path it is the router's provider handle and the path carries its
// answer queue and the sequence counter of its frames.
struct QvsLinkPath {
  void* handle = nullptr;
  uint32_t type = 0;
  qvm::MailQueue queue;
  uint8_t sequence = 0;
};
