# Configures a small tree with the project's cmake/library.cmake, and checks that it refuses exactly
# the links that the layers forbid, each with its rule, and that users see no private layout.
#
# cmake -DPROJECT_ROOT=folder -DWORK=folder -P check_layers.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT PROJECT_ROOT OR NOT WORK)
    message(FATAL_ERROR "Give PROJECT_ROOT and WORK")
endif()

# Each case is a folder, its qelo_library line, and the refusal that it must bring, or "-".
set(cases
    applications/services/wifi "wifi SOURCES wifi.cpp USES kova_core PRIVATE toolbox" -
    applications/services/nvm "nvm SOURCES nvm.cpp PRIVATE kova_hal rtos wifi" -
    applications/services/input "input SOURCES input.cpp PRIVATE sim"
        "applications/services/input may not use sim: services and commands use each other, lib/, the hardware layer and platform/, but not sim/"
    lib/cli "cli USES kova_core wifi"
        "lib/cli may not use wifi: only applications/ may use a service, and lib/ uses lib/, the hardware layer and platform/"
    lib/matter_glue "matter_glue SOURCES glue.cpp USES kova_hal rtos PRIVATE network nvm wifi" -
    lib/toolbox_k71 "toolbox USES kova_core" -
    lib/kova/core "kova_core SOURCES core.cpp USES rtos PRIVATE kova_hal kova_hal_base"
        "lib/kova/core may not use kova_hal: the core runtime uses platform/, and of the rest of the firmware only kova_hal_base"
    targets/k71/kova_hal "kova_hal SOURCES hal.cpp USES toolbox PRIVATE kova_core nvm"
        "targets/k71/kova_hal may not use nvm: only applications/ may use a service, and the hardware layer uses lib/, itself and platform/"
    targets/k71/base "kova_hal_base HEADERS base.h" -
    platform/nvm3 "nvm3 SOURCES nvm3.cpp PRIVATE kova_core sim toolbox"
        "platform/nvm3 may not use toolbox: platform/ calls the firmware only through its own hooks, and uses only its core runtime"
    platform/rtos "rtos SOURCES rtos.cpp PRIVATE kova_core sim" -
    platform/libc "libc USES sim"
        "platform/libc may not pass sim on: only platform/ sees sim/, so only PRIVATE"
    platform/soc/registers "soc_registers" -
    sim "sim SOURCES sim.cpp" -
    sim/radio "sim_radio SOURCES radio.cpp USES sim soc_registers PRIVATE rtos"
        "sim/radio may not use rtos: sim/ knows no firmware: it sees only soc_registers, radio_records and mbedtls_library")

set(tree ${WORK}/source)
file(REMOVE_RECURSE ${WORK})
set(top "cmake_minimum_required(VERSION 3.25)\nproject(layers LANGUAGES CXX)\n")
string(APPEND top "add_library(warnings INTERFACE)\nadd_library(firmware_options INTERFACE)\n")
string(APPEND top "add_library(world_options INTERFACE)\ninclude(${PROJECT_ROOT}/cmake/library.cmake)\n")
set(expected)
list(LENGTH cases count)
math(EXPR last "${count} - 1")
foreach(at RANGE 0 ${last} 3)
    math(EXPR second "${at} + 1")
    math(EXPR third "${at} + 2")
    list(GET cases ${at} folder)
    list(GET cases ${second} line)
    list(GET cases ${third} refusal)
    file(WRITE ${tree}/${folder}/CMakeLists.txt "qelo_library(${line})\n")
    string(REGEX MATCHALL "[a-z0-9_]+\\.(cpp|h)" files "${line}")
    foreach(file IN LISTS files)
        file(WRITE ${tree}/${folder}/${file} "")
    endforeach()
    string(APPEND top "add_subdirectory(${folder})\n")
    if(NOT refusal STREQUAL "-")
        list(APPEND expected "${refusal}")
    endif()
endforeach()
file(WRITE ${tree}/applications/services/wifi/wifi.h "")
file(WRITE ${tree}/applications/services/wifi/wifi_i.h "")
file(WRITE ${tree}/CMakeLists.txt "${top}")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${tree} -B ${WORK}/build
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
# CMake folds long messages over several lines.
string(REGEX REPLACE "[ \n]+" " " output "${output}")

set(faults)
if(status EQUAL 0)
    list(APPEND faults "the tree configured")
endif()
foreach(refusal IN LISTS expected)
    string(FIND "${output}" "${refusal}" at)
    if(at EQUAL -1)
        list(APPEND faults "missing: ${refusal}")
    endif()
endforeach()
string(REGEX MATCHALL "may not (use|pass) " refusals "${output}")
list(LENGTH refusals seen)
list(LENGTH expected wanted)
if(NOT seen EQUAL wanted)
    list(APPEND faults "${seen} refusals where ${wanted} were due")
endif()

set(include ${WORK}/build/include)
set(wifi applications/services/wifi)
if(NOT EXISTS ${include}/wifi/${wifi}/wifi.h OR EXISTS ${include}/wifi/${wifi}/wifi_i.h)
    list(APPEND faults "the users of wifi see another set of its headers than wifi.h")
endif()
if(NOT EXISTS ${include}/wifi.internal/${wifi}/wifi_i.h)
    list(APPEND faults "wifi's own sources do not see wifi_i.h")
endif()

if(faults)
    list(JOIN faults "\n  " faults)
    message(FATAL_ERROR "The layers' rules do not hold:\n  ${faults}\nCMake said: ${output}")
endif()
