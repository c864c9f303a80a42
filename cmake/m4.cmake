# The M4 board: an image for the emulated Cortex-M4F.

set(CMAKE_EXECUTABLE_SUFFIX .elf)
add_compile_options(-g -Wno-psabi)

# -pg is for the stack check; see platform/rtos/port/m4/port.cpp.
target_compile_options(firmware_options INTERFACE -Os -pg)
target_compile_options(world_options INTERFACE -O2)

set(linker_script ${PROJECT_SOURCE_DIR}/sim/m4/qelo.ld)
set(wrapped ${console} __assert_func _malloc_r _free_r _write_r)
list(TRANSFORM wrapped PREPEND LINKER:--wrap=)
target_link_options(board_link_options INTERFACE -nostdlib -T ${linker_script} ${wrapped}
    LINKER:--no-warn-rwx-segments LINKER:-Map=$<TARGET_PROPERTY:NAME>.map)
set_property(TARGET board_link_options PROPERTY INTERFACE_LINK_DEPENDS ${linker_script})

# The small C++ library, which has no exceptions, but the full C library, for its fast memcpy.
set(CMAKE_CXX_STANDARD_LIBRARIES "-Wl,--start-group -lstdc++_nano -lm -lc -lgcc -Wl,--end-group")

# Makes the board's program from the firmware's `main`, given as to qelo_executable.
function(qelo_add_device)
    qelo_executable(qelo ${ARGN} firmware_options)
endfunction()
