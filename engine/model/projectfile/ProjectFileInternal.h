// Shared inside the project file code.
#pragma once

#include <string>
#include <string_view>

namespace pb {

struct Engine;

inline constexpr const char* kRootName = "ZEP_PROFIBUS_CONFIGURATION";
inline constexpr const char* kKestraRootName = "RQ_PROFIBUS_CONFIGURATION";

// The root element's name as a save writes it now.
std::string ProjectRootName(const Engine& engine);

}  // namespace pb
