/*
 * Picks a text in two steps: by the top byte for codes from outside the stack, then by the whole
 * number.
 */
#include "platform/matter/core/error.h"

namespace chip {

const char* ErrorText(Error error) {
    // The range must come first: 0x0100000B is an operating system error, although its low bits
    // equal kNoMemory.
    switch(static_cast<ErrorRange>(Code(error) >> 24)) {
    case ErrorRange::kOs:
        return "operating system error";
    case ErrorRange::kLwip:
        return "IP stack error";
    case ErrorRange::kStack:
        break;
    }
    switch(error) {
    case Error::kNone:
        return "success";
    case Error::kIncorrectState:
        return "incorrect state";
    case Error::kNoMemory:
        return "no memory";
    case Error::kBufferTooSmall:
        return "buffer too small";
    case Error::kInvalidArgument:
        return "invalid argument";
    case Error::kTimeout:
        return "time-out";
    case Error::kStorageFailed:
    case Error::kWriteFailed:
        return "storage failed";
    case Error::kNotFound:
    case Error::kValueNotFound:
    case Error::kConfigNotFound:
        return "not found";
    case Error::kInternal:
        return "internal error";
    // Catches codes without a text of their own, so the result is never null.
    default:
        return "other error";
    }
}

} // namespace chip
