#pragma once

#include <cstdint>

/// The result of every radio call. Values from 0x10000 up come from the radio processor itself,
/// the others from its driver.
using sl_status_t = uint32_t;

inline constexpr sl_status_t kSlStatusOk = 0;
inline constexpr sl_status_t kSlStatusFail = 1;
/// The work has started, and an event will tell how it ended.
inline constexpr sl_status_t kSlStatusInProgress = 5;
/// The work was given up before it was done.
inline constexpr sl_status_t kSlStatusAbort = 6;
inline constexpr sl_status_t kSlStatusTimeout = 7;
inline constexpr sl_status_t kSlStatusNotSupported = 15;
/// The radio processor has not been booted, or has been shut down.
inline constexpr sl_status_t kSlStatusNotInitialized = 0x11;
/// The radio processor is already up.
inline constexpr sl_status_t kSlStatusAlreadyInitialized = 0x12;
inline constexpr sl_status_t kSlStatusInvalidParameter = 0x20;
inline constexpr sl_status_t kSlStatusNotFound = 0x24;
inline constexpr sl_status_t kSlStatusInvalidMode = 0xB36;
/// The random number generator asks to be called again.
inline constexpr sl_status_t kSlStatusTrngRetry = 0xB62;

inline constexpr sl_status_t kSlStatusScanNotPossible = 0x10002;
inline constexpr sl_status_t kSlStatusNoAccessPoint = 0x10003;
inline constexpr sl_status_t kSlStatusJoinRefused = 0x10008;
inline constexpr sl_status_t kSlStatusBadPassphrase = 0x10028;
