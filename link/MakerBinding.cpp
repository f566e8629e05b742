#include "MakerBinding.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <string>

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

std::string OwnFolder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&OwnFolder), &info) == 0 || info.dli_fname == nullptr) return ".";
  std::string file = info.dli_fname;
  const size_t slash = file.rfind('/');
  return slash == std::string::npos ? std::string(".") : file.substr(0, slash);
}

// Never through the search path: the maker's libraries are the ones that lie
// beside this library.
void* LoadBeside(const char* fileName) {
  const std::string path = std::string(LinkLibraryFolder()) + "/" + fileName;
  return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

const char* LinkLibraryFolder() {
  static const std::string folder = OwnFolder();
  return folder.c_str();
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
