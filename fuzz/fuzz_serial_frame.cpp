// Bytes from a serial line outside the program, as the link library's serial
// receiver takes them in answer to its frames (the input's layout is in
// FuzzSerial.h).
#include <cstddef>
#include <cstdint>

#include "FuzzSerial.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunSerialInput(data, size);
  return 0;
}
