# The options that both boards share. The board's own file adds to these four targets.

set(CMAKE_C_STANDARD 11)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE})
    set(CMAKE_CXX_COMPILER_LAUNCHER ${CCACHE})
endif()

add_compile_options(-ffunction-sections -fdata-sections
    "$<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions;-fno-rtti>")

add_library(warnings INTERFACE)
target_compile_options(warnings INTERFACE
    -Werror -Wall -Wextra -Wshadow -Wvla -Walloca -Wundef -Wno-missing-field-initializers
    $<$<COMPILE_LANGUAGE:CXX>:-Wold-style-cast>)

# For the firmware, its platform layers and its dependencies. These functions are the firmware's
# own, so the compiler may assume nothing about them.
add_library(firmware_options INTERFACE)
set(allocation malloc calloc realloc free strdup)
set(console printf snprintf vsnprintf puts putchar putc fflush fgetc getchar)
list(TRANSFORM allocation PREPEND -fno-builtin- OUTPUT_VARIABLE no_builtin_allocation)
list(TRANSFORM console PREPEND -fno-builtin- OUTPUT_VARIABLE no_builtin_console)
target_compile_options(firmware_options INTERFACE ${no_builtin_allocation} ${no_builtin_console}
    $<$<COMPILE_LANGUAGE:CXX>:-fno-threadsafe-statics>)

add_library(world_options INTERFACE)

add_library(board_link_options INTERFACE)
target_link_options(board_link_options INTERFACE LINKER:--gc-sections)
