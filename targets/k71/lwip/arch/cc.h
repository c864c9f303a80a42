/// What the IP stack asks of the compiler and the C library. Its C sources include this file.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

__attribute__((noreturn)) void lwip_glue_assertion_failed(const char* message);
uint32_t lwip_glue_random(void);

#ifdef __cplusplus
}
#endif

#define LWIP_PLATFORM_ASSERT(message) lwip_glue_assertion_failed(message)
#define LWIP_PLATFORM_DIAG(arguments)
#define LWIP_RAND() lwip_glue_random()

// The stack's own versions need no locale, and its byte-order macros would clash with the
// library's.
#define LWIP_NO_CTYPE_H 1
#define LWIP_DONT_PROVIDE_BYTEORDER_FUNCTIONS 1
