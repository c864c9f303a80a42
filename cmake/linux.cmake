# The Linux board: a native process, always under the sanitizers.

set(sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all)
add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fno-pie ${sanitizers})
add_link_options(-no-pie ${sanitizers})

# Our formatter reads `l` as 32 bits, as on the chip, so only the M4 build can check formats.
target_compile_options(warnings INTERFACE -Wno-format)

target_compile_options(firmware_options INTERFACE
    "SHELL:-include \"${PROJECT_SOURCE_DIR}/platform/libc/linux/bindings.h\"")

if(QELO_FUZZ)
    target_compile_options(firmware_options INTERFACE
        -fsanitize-coverage=inline-8bit-counters,pc-table
        -fsanitize-coverage-ignorelist=${PROJECT_SOURCE_DIR}/tests/fuzz/uncounted.txt)
    # The counters of a function that nobody calls must not keep it in the program.
    add_link_options(LINKER:-z,start-stop-gc)
endif()

# Makes the board's program from the firmware's `main`, given as to qelo_executable.
function(qelo_add_device)
    cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "SOURCES;USES")
    add_library(firmware_main OBJECT ${arg_SOURCES})
    target_link_libraries(firmware_main PRIVATE ${arg_USES} firmware_options warnings)
    qelo_executable(qelo-sim SOURCES sim/linux/main.cpp USES sim_board firmware_main)
endfunction()
