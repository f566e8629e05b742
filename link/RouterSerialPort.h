/*
 * Adapts the router's serial functions to the port interface that the serial protocol drives,
 * handing statuses and counts through unchanged.
 */
#pragma once

#include "MakerBinding.h"
#include "SerialProtocol.h"

namespace qvm {

// The serial line of a provider path, through the router.
class RouterSerialPort final : public SerialPort {
 public:
  RouterSerialPort(const RouterApi& router, TpHandle handle) : router_(router), handle_(handle) {}
  uint32_t GetInAmount(uint16_t* count) override { return router_.TP_SerialGetInAmount(handle_, count); }
  uint32_t Read(uint8_t* buffer, uint16_t* count, uint32_t waitMs) override {
    return router_.TP_SerialRead(handle_, buffer, count, waitMs);
  }
  uint32_t Write(const uint8_t* bytes, uint16_t* count) override {
    return router_.TP_SerialWrite(handle_, bytes, count, 0);
  }

 private:
  // Kept by reference, so the function table must outlive this port; the handle is only passed on,
  // never closed here.
  const RouterApi& router_;
  TpHandle handle_;
};

}  // namespace qvm
