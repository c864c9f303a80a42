// On the M4 the linker binds the C library's allocation and console functions to the firmware's.
// The Linux process needs the real ones for itself, so there the build includes this file ahead of
// every firmware source, and only the firmware's uses and definitions are renamed.

#pragma redefine_extname malloc firmware_malloc
#pragma redefine_extname calloc firmware_calloc
#pragma redefine_extname realloc firmware_realloc
#pragma redefine_extname free firmware_free
#pragma redefine_extname strdup firmware_strdup
#pragma redefine_extname abort firmware_abort
#pragma redefine_extname __assert_fail firmware_assert_fail

#pragma redefine_extname printf __wrap_printf
#pragma redefine_extname snprintf __wrap_snprintf
#pragma redefine_extname vsnprintf __wrap_vsnprintf
#pragma redefine_extname puts __wrap_puts
#pragma redefine_extname putchar __wrap_putchar
#pragma redefine_extname putc __wrap_putc
#pragma redefine_extname fflush __wrap_fflush
#pragma redefine_extname fgetc __wrap_fgetc
#pragma redefine_extname getchar __wrap_getchar

// The C library would otherwise define putchar and getchar inline, in terms of its own streams.
#define __NO_INLINE__ 1

#ifdef __cplusplus
// The pragma takes only C names, so the assembler renames `new` and `new[]`.
__asm__(".set _Znwm, libc_shared_new\n.set _Znam, libc_shared_new");

#define main firmware_main
#endif
