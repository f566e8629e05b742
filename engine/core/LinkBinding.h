// The loaded link library and the functions the engine binds from it.
#pragma once

#include <string>

#include "qvmlink.h"

namespace pb {

struct LinkBinding {
  void* library = nullptr;  // dlopen handle
  QVS_SendMail_t sendMail = nullptr;
  QVS_ReceiveMail_t receiveMail = nullptr;
  QVS_DestroyPath_t destroyPath = nullptr;
  QVS_UserSelectPath_t userSelectPath = nullptr;
  QVS_SelectPath_t selectPath = nullptr;
  QVS_PathName_t pathName = nullptr;
  Kestra_Identify_t kestraIdentify = nullptr;

  bool Complete() const {
    return sendMail && receiveMail && destroyPath && userSelectPath && selectPath && pathName;
  }
  // Unloads the library and forgets every bound address.
  void Unload();
};

}  // namespace pb
