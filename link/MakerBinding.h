#pragma once

#include <cstdint>

#include "zepmaker.h"

namespace qvm {

// The functions of the router, bound from libzeptprtr.so.
struct RouterApi {
#define QVM_ROUTER_MEMBER(name, params) uint32_t(*name) params = nullptr;
  ZEP_ROUTER_FUNCTIONS(QVM_ROUTER_MEMBER)
#undef QVM_ROUTER_MEMBER
};

// The functions of the module driver, bound from libzepqvs.so.
struct DriverApi {
#define QVM_DRIVER_MEMBER(name, params) uint32_t(*name) params = nullptr;
  ZEP_DRIVER_FUNCTIONS(QVM_DRIVER_MEMBER)
#undef QVM_DRIVER_MEMBER
};

// Results of a bind.
constexpr uint32_t kBound = 0;
constexpr uint32_t kAlreadyBound = 7;
constexpr uint32_t kBindFailed = 2;

inline bool IsBound(uint32_t bindResult) {
  return bindResult == kBound || bindResult == kAlreadyBound;
}

// Loads the library from qvmlink's own folder and binds every function. A
// library that is missing or lacks a required function is unloaded again and
// tried anew at the next call; a bound one stays loaded for good.
uint32_t BindTransportProvider();
uint32_t BindModuleDriver();

// Valid only after a successful bind.
const RouterApi& Router();
const DriverApi& Driver();

// The folder this library was loaded from, as an absolute path, without a
// trailing slash.
const char* LinkLibraryFolder();

}  // namespace qvm
