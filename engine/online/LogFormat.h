// The byte formats of the communication log "QVM_IO.log" and the engine log
// "QVM_DLL.log": header, time stamps, mail entries and the hex dump. Pure
// functions; LogFile.h does the file work.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "core/Mailbox.h"

namespace pb::online {

enum class LogKind { Comm, Dll };

inline constexpr size_t kLogHeaderSize = 256;
inline constexpr long kLogWrapPosition = 0x100000;

// Both logs are stored with CR LF line ends: every LF becomes CR LF.
std::string ToCrLf(std::string_view text);

// The 256-byte header (CR LF line ends already applied). The version texts are
// shortened when needed so that the header never grows past its 256 bytes.
std::string BuildLogHeader(LogKind kind, std::string_view guiVersion, std::string_view engineVersion,
                           std::chrono::system_clock::time_point now);

// "12/10/26 20:04:43,517" in local time.
std::string FormatTimeStamp(std::chrono::system_clock::time_point now);

// The hex dump of a mail's data (LF line ends). `address` is the memory address
// of the first data byte, shown at the start of each line.
std::string HexDump(std::span<const uint8_t, QVS_MAILBOX_DATA_SIZE> data, uint16_t dataSize, uintptr_t address);

// Header fields and dump of a mail entry, after its first line (LF line ends).
std::string FormatMailBody(const MailboxMessage& mail);

}  // namespace pb::online
