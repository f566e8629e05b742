// Engine set-up and shut-down.
#pragma once

#include <cstdint>
#include <string>

namespace pb {

struct SetupResult {
  int32_t code = 0;
  // What the caller's buffer holds afterwards: the engine version text on
  // success, else the part of the set-up text after "?".
  std::string answer;
};

SetupResult Setup(const std::string& setupText);
void Exit();

}  // namespace pb
