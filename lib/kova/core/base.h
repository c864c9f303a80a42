/// The result codes, time-outs and flag words that every kernel object shares.
#pragma once

#include <cstddef>
#include <cstdint>

/// A time-out in kernel ticks, which are milliseconds. Zero means "do not wait".
using KovaWait = uint32_t;
inline constexpr KovaWait KovaWaitForever = 0xFFFFFFFF;

enum KovaStatus : int32_t {
    KovaStatusOk = 0,
    KovaStatusError = -1,
    KovaStatusErrorTimeout = -2,  ///< Not done within a non-zero time-out.
    KovaStatusErrorResource = -3, ///< Not available, and the caller would not wait.
    KovaStatusErrorParameter = -4,
    KovaStatusErrorNoMemory = -5,
    KovaStatusErrorISR = -6, ///< Not allowed in an interrupt.
    KovaStatusReserved = 0x7FFFFFFF,
};

/// Options and results of thread flags and event flags. A result that has the `KovaFlagError` bit
/// is not a set of flags but the `KovaStatus` of the same name.
enum KovaFlag : uint32_t {
    KovaFlagWaitAny = 0,
    KovaFlagWaitAll = 1,
    KovaFlagNoClear = 2,

    KovaFlagError = 0x80000000,
    KovaFlagErrorUnknown = 0xFFFFFFFF,
    KovaFlagErrorTimeout = 0xFFFFFFFE,
    KovaFlagErrorResource = 0xFFFFFFFD,
    KovaFlagErrorParameter = 0xFFFFFFFC,
    KovaFlagErrorISR = 0xFFFFFFFA,
};

/// Identifies a kernel task. For a `KovaThread` it is the address of the thread object.
using KovaThreadId = void*;
