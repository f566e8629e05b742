// A GSD file from outside: installed, then asked everything a program can ask
// of it, and used for a master or a slave with all its modules and parameters.
#include <cstddef>
#include <cstdint>

#include "FuzzGsd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::RunGsdInput(data, size);
  return 0;
}
