// The GSD fuzz target's walk, kept apart from the fuzzer's entry so that a test
// can run the seed inputs through it and see how far they get.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzz {

// How far one input got.
struct GsdReach {
  bool installed = false;
  // What the catalog query answered: 0 slave, 1 master, -1 not found.
  int32_t stationType = -1;
  // The file's own modules, as its module walk counts them.
  int32_t modulesOffered = 0;
  // Modules that went into the slave made of the file.
  int32_t modulesAdded = 0;
  // Parameters of the slave and its modules that have a definition.
  int32_t userParameters = 0;
  // Texts of those parameters' value lists.
  int32_t parameterTexts = 0;
};

// Sets the engine up once, starts from the demo master alone, installs the
// bytes as a GSD file and asks everything a program asks of one: a master file
// becomes a second master, a slave file a slave with every module it offers
// and all their parameters.
GsdReach RunGsdInput(const uint8_t* data, size_t size);

}  // namespace fuzz
