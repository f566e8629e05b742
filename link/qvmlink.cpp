// The exports of the link library: path selection through the router, the
// driver path handed to the module driver, the serial path run here.
#include <cstring>
#include <memory>

#include "LinkPath.h"
#include "MakerBinding.h"
#include "RouterSerialPort.h"
#include "SerialProtocol.h"

using qvm::Driver;
using qvm::DriverApi;
using qvm::Router;

namespace {

// Opens the path the router hands out, whichever way it was chosen. On
// failure nothing is left open and the out value is null.
template <class RouterSelect>
uint32_t OpenPath(QVS_PATH* out, RouterSelect select, const int32_t& pathId) {
  // A null out pointer is refused before any library is bound. After that the out value is cleared
  // at once, so each early return below leaves the caller with null without having to do it again.
  if (out == nullptr) return QVS_STATUS_FAILURE;
  *out = nullptr;
  // The provider library has to be bound before Router() is used. A failed binding goes back to
  // the caller as its own status, and since this runs at each selection, a later call gets another
  // try.
  const uint32_t bound = qvm::BindTransportProvider();
  if (!qvm::IsBound(bound)) return bound;
  const qvm::RouterApi& router = Router();

  // The unique_ptr frees this object on every early return, but it knows nothing of the provider
  // handle, so each failure after a successful select must destroy that handle itself. On success
  // release() passes the object to the caller, who gives it back through QVS_DestroyPath.
  auto path = std::make_unique<QvsLinkPath>();
  TpHandle provider = nullptr;
  uint32_t type = 0;
  // A failing select is taken to have handed out no provider path, so this return destroys
  // nothing.
  uint32_t status = select(router, &type, &provider);
  if (status != 0) return status;
  path->type = type;

  // The module driver is bound only once a driver path turns up, which lets serial paths work
  // where the driver library is absent.
  if (type == TP_PATH_DRIVER) {
    const uint32_t driverBound = qvm::BindModuleDriver();
    if (!qvm::IsBound(driverBound)) {
      router.TP_DestroyPath(provider);
      return driverBound;
    }
    ZepDriverPath driverPath = nullptr;
    // The id is read here, after select has run, and through a reference. In a user selection that
    // reference is the caller's variable, which the router has filled in by now: a caller passing
    // 0 who gets path 1 has the driver asked for 1. A copy taken on entry would still say 0.
    status = Driver().QVS_SelectPath(pathId, &driverPath);
    if (status != 0) {
      router.TP_DestroyPath(provider);
      return status;
    }
    // The driver has taken over; the provider path is no longer needed.
    router.TP_DestroyPath(provider);
    path->handle = driverPath;
  } else if (type == TP_PATH_SERIAL) {
    // If the line does not open there is nothing to close, so only the provider path is destroyed.
    status = router.TP_SerialOpen(provider, TP_SERIAL_BAUD, TP_SERIAL_DATA_BITS, 0, 0);
    if (status != 0) {
      router.TP_DestroyPath(provider);
      return status;
    }
    // The platform's sleeps and clock are fine-grained already; there is no
    // timer resolution to request here.
    path->handle = provider;
    // The sequence is kept in the path rather than in the library, so each newly opened serial
    // path starts from 0 independently of others.
    path->sequence = 0;
  } else {
    router.TP_DestroyPath(provider);
    return QVS_STATUS_NOT_SUPPORTED;
  }
  *out = path.release();
  return 0;
}

// Shared route for exports that only the driver can serve. The member argument picks a function
// pointer out of the driver's table, which is then called with the driver's own handle in front of
// the remaining arguments. The type check comes before Driver() is touched, so a serial path gets
// 0x1003 without any driver call.
template <class Member, class... Args>
uint32_t ToDriver(QVS_PATH path, Member member, Args... args) {
  if (path == nullptr) return QVS_STATUS_FAILURE;
  if (path->type != TP_PATH_DRIVER) return QVS_STATUS_NOT_SUPPORTED;
  return (Driver().*member)(path->handle, args...);
}

}  // namespace

extern "C" {

// The lambda holds a copy of the id, and OpenPath refers to this function's parameter, which lives
// until the call returns.
QVS_API uint32_t QVS_SelectPath(int32_t pathId, QVS_PATH* path) {
  return OpenPath(
      path,
      [pathId](const qvm::RouterApi& router, uint32_t* type, TpHandle* provider) {
        return router.TP_SelectPath(type, pathId, provider);
      },
      pathId);
}

QVS_API uint32_t QVS_UserSelectPath(int32_t* pathId, QVS_PATH* path) {
  // The id must be checked here because the call below dereferences it. The out value is cleared
  // by hand, as OpenPath is not reached.
  if (pathId == nullptr) {
    if (path != nullptr) *path = nullptr;
    return QVS_STATUS_FAILURE;
  }
  // Here the type is also an input: it is set to TP_PATH_ANY before the router is asked, then
  // overwritten with the type of the path chosen.
  return OpenPath(
      path,
      [pathId](const qvm::RouterApi& router, uint32_t* type, TpHandle* provider) {
        *type = TP_PATH_ANY;
        return router.TP_UserSelectPath(type, pathId, provider);
      },
      *pathId);
}

QVS_API uint32_t QVS_DestroyPath(QVS_PATH path) {
  if (path == nullptr) return QVS_STATUS_FAILURE;
  // Ownership is taken first, so the object is freed on return, after the handle inside it has
  // been closed. The caller's pointer is dead from then on, and every path that is not null gives
  // 0.
  std::unique_ptr<QvsLinkPath> owned(path);
  if (path->type == TP_PATH_DRIVER) {
    Driver().QVS_DestroyPath(path->handle);
  } else if (path->type == TP_PATH_SERIAL) {
    // This undoes OpenPath in reverse: the line is closed while its provider path still exists,
    // then that path is destroyed. A driver path has no such second step, because its provider
    // path was destroyed during selection.
    path->queue.Clear();
    Router().TP_SerialClose(path->handle);
    Router().TP_DestroyPath(path->handle);
  }
  return 0;
}

QVS_API uint32_t QVS_SendMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs) {
  if (path == nullptr || mail == nullptr) return QVS_STATUS_FAILURE;
  if (path->type == TP_PATH_DRIVER) return Driver().QVS_SendMail(path->handle, mail, timeoutMs);
  if (path->type != TP_PATH_SERIAL) return QVS_STATUS_NOT_SUPPORTED;
  // The port is a short-lived adapter around the provider handle. What must last between mails,
  // the sequence and the queue of answers, is held in the path and passed in.
  qvm::RouterSerialPort port(Router(), path->handle);
  return qvm::SendSerialMail(port, qvm::SystemClock(), path->sequence, *mail, timeoutMs, path->queue);
}

QVS_API uint32_t QVS_ReceiveMail(QVS_PATH path, QvsMailbox* mail, uint16_t timeoutMs) {
  if (path == nullptr || mail == nullptr) return QVS_STATUS_FAILURE;
  if (path->type == TP_PATH_DRIVER) return Driver().QVS_ReceiveMail(path->handle, mail, timeoutMs);
  if (path->type != TP_PATH_SERIAL) return QVS_STATUS_NOT_SUPPORTED;
  // The answer was collected by the send; a serial receive never waits.
  return path->queue.Pop(*mail) ? 0 : QVS_STATUS_TIMEOUT;
}

QVS_API uint32_t QVS_PathName(QVS_PATH path, char* text, uint32_t capacity) {
  if (path == nullptr) return QVS_STATUS_FAILURE;
  // The handle's meaning depends on the type: on a serial path it is the router's, otherwise the
  // driver's, so it must never be passed to the other library.
  if (path->type == TP_PATH_SERIAL) return Router().TP_PathName(path->handle, text, capacity);
  return ToDriver(path, &DriverApi::QVS_PathName, text, capacity);
}

QVS_API uint32_t QVS_ProviderSpecificCommand(QVS_PATH path, QvsProviderCommand* block) {
  if (path == nullptr) return QVS_STATUS_FAILURE;
  // The return value only tells whether the router carried the command out. The provider's own
  // verdict comes back in the caller's block.
  if (path->type == TP_PATH_SERIAL) return Router().TP_ProviderSpecificCommand(path->handle, block);
  return ToDriver(path, &DriverApi::QVS_ProviderSpecificCommand, block);
}

QVS_API uint32_t QVS_SetApplicationLed(QVS_PATH path, uint32_t led, uint8_t state) {
  if (path == nullptr) return QVS_STATUS_FAILURE;
  if (path->type == TP_PATH_DRIVER) return Driver().QVS_SetApplicationLed(path->handle, led, state);
  // Bytes 0 to 3 take the command, 4 the subcommand, 5 the low eight bits of the led number and 6
  // the state. The initializer leaves the rest of the 260 bytes zero.
  QvsProviderCommand block{};
  const uint32_t command = TP_COMMAND_LED;
  std::memcpy(block.bytes, &command, sizeof command);
  block.bytes[4] = TP_LED_SUBCOMMAND;
  block.bytes[5] = static_cast<uint8_t>(led & 0xFF);
  block.bytes[6] = state;
  const uint32_t status = Router().TP_ProviderSpecificCommand(path->handle, &block);
  // A router failure returns before the block is read, since word 0 would still hold the command
  // that was sent and not an answer.
  if (status != 0) return status;
  uint32_t answer = 0;
  std::memcpy(&answer, block.bytes, sizeof answer);
  switch (answer) {
    case TP_ANSWER_OK:
      return 0;
    case TP_ANSWER_NOT_SUPPORTED:
      return QVS_STATUS_NOT_SUPPORTED;
    case TP_ANSWER_REFUSED:
      return QVS_STATUS_REFUSED;
    default:
      return QVS_STATUS_FAILURE;
  }
}

// This and the exports below add no checks beyond those in ToDriver. The arguments must follow the
// order of the driver's function, and offsets, lengths and time-outs arrive there unchanged, so
// the driver judges their range.
QVS_API uint32_t QVS_ModuleInfo(QVS_PATH path, void* buffer, uint16_t length) {
  return ToDriver(path, &DriverApi::QVS_ModuleInfo, buffer, length);
}
QVS_API uint32_t QVS_ModuleStatus(QVS_PATH path, void* buffer, uint16_t length) {
  return ToDriver(path, &DriverApi::QVS_ModuleStatus, buffer, length);
}
QVS_API uint32_t QVS_ParallelRead(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length) {
  return ToDriver(path, &DriverApi::QVS_ParallelRead, offset, buffer, length);
}
QVS_API uint32_t QVS_ParallelWrite(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length) {
  return ToDriver(path, &DriverApi::QVS_ParallelWrite, offset, buffer, length);
}
QVS_API uint32_t QVS_ParallelVerifyRead(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                        uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ParallelVerifyRead, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ParallelVerifyWrite(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                         uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ParallelVerifyWrite, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ReadControlArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                     uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ReadControlArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ReadFieldbusArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                      uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ReadFieldbusArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ReadInArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ReadInArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ReadOutArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ReadOutArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_WriteControlArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                      uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_WriteControlArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_WriteFieldbusArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length,
                                       uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_WriteFieldbusArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_WriteInArea(QVS_PATH path, uint16_t offset, void* buffer, uint16_t length, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_WriteInArea, offset, buffer, length, timeoutMs);
}
QVS_API uint32_t QVS_ReleaseArea(QVS_PATH path, uint8_t area, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_ReleaseArea, area, timeoutMs);
}
QVS_API uint32_t QVS_RequestArea(QVS_PATH path, uint8_t area, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_RequestArea, area, timeoutMs);
}
QVS_API uint32_t QVS_Reset(QVS_PATH path, uint8_t mode, uint16_t timeoutMs) {
  return ToDriver(path, &DriverApi::QVS_Reset, mode, timeoutMs);
}
QVS_API uint32_t QVS_SetDpramSize(QVS_PATH path, uint16_t size) {
  return ToDriver(path, &DriverApi::QVS_SetDpramSize, size);
}

}  // extern "C"
