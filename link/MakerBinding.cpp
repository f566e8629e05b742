#include "MakerBinding.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

#include "OwnFile.h"

namespace qvm {

namespace {

struct Bindings {
  std::mutex mutex;
  void* routerLibrary = nullptr;
  RouterApi router;
  void* driverLibrary = nullptr;
  DriverApi driver;
};

Bindings& State() {
  static Bindings bindings;
  return bindings;
}

// This library's folder, absolute. Taken once, while the library is being
// loaded: a relative name the loader gave means the working folder of that
// moment, which a client may change before its first path selection.
const std::string& OwnFolder() {
  static const std::string folder = ownfile::FolderOf(ownfile::LoadedFileOf(reinterpret_cast<const void*>(&OwnFolder)));
  return folder;
}
[[maybe_unused]] const bool kOwnFolderResolved = !OwnFolder().empty();

// Never through the search path: the maker's libraries are the ones that lie
// beside this library.
void* LoadBeside(const char* fileName) {
  const std::string path = std::string(LinkLibraryFolder()) + "/" + fileName;
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

const char* LinkLibraryFolder() {
  return OwnFolder().c_str();
}

uint32_t BindTransportProvider() {
  Bindings& state = State();
  std::lock_guard lock(state.mutex);
  if (state.routerLibrary != nullptr) return kAlreadyBound;
  void* library = LoadBeside(ZEP_ROUTER_LIBRARY);
  if (library == nullptr) return kBindFailed;
  RouterApi api;
  bool complete = true;
#define QVM_BIND_ROUTER(name, params)                                                 \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name));           \
  if (api.name == nullptr && std::strcmp(#name, ZEP_ROUTER_OPTIONAL_FUNCTION) != 0) { \
    complete = false;                                                                 \
  }
  ZEP_ROUTER_FUNCTIONS(QVM_BIND_ROUTER)
#undef QVM_BIND_ROUTER
  if (!complete) {
    ::dlclose(library);
    return kBindFailed;
  }
  state.router = api;
  state.routerLibrary = library;
  return kBound;
}

uint32_t BindModuleDriver() {
  Bindings& state = State();
  std::lock_guard lock(state.mutex);
  if (state.driverLibrary != nullptr) return kAlreadyBound;
  void* library = LoadBeside(ZEP_DRIVER_LIBRARY);
  if (library == nullptr) return kBindFailed;
  DriverApi api;
  bool complete = true;
#define QVM_BIND_DRIVER(name, params)                                       \
  api.name = reinterpret_cast<decltype(api.name)>(::dlsym(library, #name)); \
  if (api.name == nullptr) complete = false;
  ZEP_DRIVER_FUNCTIONS(QVM_BIND_DRIVER)
#undef QVM_BIND_DRIVER
  if (!complete) {
    ::dlclose(library);
    return kBindFailed;
  }
  state.driver = api;
  state.driverLibrary = library;
  return kBound;
}

const RouterApi& Router() {
  return State().router;
}
const DriverApi& Driver() {
  return State().driver;
}

}  // namespace qvm
