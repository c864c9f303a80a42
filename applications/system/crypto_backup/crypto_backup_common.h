/// The message of the key-store backup channel, in both directions.
#pragma once

#include <cstddef>
#include <cstdint>

enum CryptoBackupCmd : uint32_t {
    CryptoBackupCmdRead,  ///< The host asks for the whole area; the device sends a block of it.
    CryptoBackupCmdWrite, ///< Programs a block, without erasing.
    CryptoBackupCmdNwpInit,
    CryptoBackupCmdNwpDeinit,
    CryptoBackupCmdUserDataWipe,
    CryptoBackupCmdAsk,  ///< The request is accepted, or done.
    CryptoBackupCmdNack, ///< The request is malformed, or the flash failed.
    CryptoBackupCmdMax,
    CryptoBackupCmdError = 0xFFFFFFFF, ///< The command is unknown.
};

inline constexpr size_t kCryptoBackupBlockSize = 512;

/// The device always sends all of it. The host may leave off the data that it does not use.
struct CryptoBackupEvent {
    CryptoBackupCmd cmd;
    uint32_t address;
    uint32_t data_size;
    uint8_t data[kCryptoBackupBlockSize];
};
static_assert(sizeof(CryptoBackupEvent) == 524);

/// The start of every message, which is the whole of a request without data.
struct CryptoBackupEventHeader {
    CryptoBackupCmd cmd;
    uint32_t address;
    uint32_t data_size;
};
static_assert(sizeof(CryptoBackupEventHeader) == offsetof(CryptoBackupEvent, data));
