# Who may use whom.
#
# A target's place is the layer that its folder is in, but the core runtime in lib/kova is a place
# of its own, and somebody else's sources (qelo_dependency) are another. Each place lists the places
# and the targets that its targets may name, in USES or PRIVATE alike, and its rule, which a refusal
# quotes. A target may also have a list of its own.

set(qelo_may_use_applications applications lib core targets platform dependency)
set(qelo_rule_applications
    "services and commands use each other, lib/, the hardware layer and platform/, but not sim/")

set(qelo_may_use_lib lib core targets platform dependency)
set(qelo_rule_lib
    "only applications/ may use a service, and lib/ uses lib/, the hardware layer and platform/")

set(qelo_may_use_core core platform dependency kova_hal_base)
set(qelo_rule_core
    "the core runtime uses platform/, and of the rest of the firmware only kova_hal_base")

set(qelo_may_use_targets lib core targets platform dependency)
set(qelo_rule_targets
    "only applications/ may use a service, and the hardware layer uses lib/, itself and platform/")

set(qelo_may_use_platform core platform sim dependency)
set(qelo_rule_platform
    "platform/ calls the firmware only through its own hooks, and uses only its core runtime")

# Of the other side, sim/ sees the layouts of the chip's registers and of the radio's records, and
# the copy of mbedTLS that both sides share.
set(qelo_may_use_sim sim soc_registers radio_records mbedtls_library)
set(qelo_rule_sim
    "sim/ knows no firmware: it sees only soc_registers, radio_records and mbedtls_library")

# The Matter glue keeps the stack's settings, and finds its network, through the services.
set(qelo_target_may_use_matter_glue nvm network wifi)

# Records the place of the library `name` from its `folder`, for qelo_check_layers.
function(qelo_place_target name folder)
    string(REGEX MATCH "^[^/]+" place ${folder})
    if(folder MATCHES "^lib/kova(/|$)")
        set(place core)
    endif()
    if(NOT DEFINED qelo_may_use_${place})
        message(FATAL_ERROR "${folder} is in no layer, so ${name} may not be a library there")
    endif()
    set_target_properties(${name} PROPERTIES QELO_PLACE ${place} QELO_FOLDER ${folder})
    set_property(GLOBAL APPEND PROPERTY QELO_LIBRARIES ${name})
endfunction()

# Refuses, with one message each, every link that a place's rule forbids. It runs once every
# folder is read, since a library may name one that is declared after it.
function(qelo_check_layers)
    get_property(libraries GLOBAL PROPERTY QELO_LIBRARIES)
    foreach(name IN LISTS libraries)
        get_target_property(place ${name} QELO_PLACE)
        get_target_property(folder ${name} QELO_FOLDER)
        set(allowed ${qelo_may_use_${place}} ${qelo_target_may_use_${name}})
        get_target_property(uses ${name} INTERFACE_LINK_LIBRARIES)
        set(private)
        if(TARGET ${name}.internal)
            get_target_property(private ${name}.internal INTERFACE_LINK_LIBRARIES)
            list(REMOVE_ITEM private ${name})
        endif()

        foreach(used IN LISTS uses private)
            if(NOT TARGET ${used})
                continue()
            endif()
            get_target_property(used_place ${used} QELO_PLACE)
            if(NOT used_place)
                continue()
            endif()
            if(NOT used_place IN_LIST allowed AND NOT used IN_LIST allowed)
                message(SEND_ERROR "${folder} may not use ${used}: ${qelo_rule_${place}}")
            elseif(used_place STREQUAL "sim" AND place STREQUAL "platform" AND used IN_LIST uses)
                message(SEND_ERROR
                    "${folder} may not pass ${used} on: only platform/ sees sim/, so only PRIVATE")
            endif()
        endforeach()
    endforeach()
endfunction()

cmake_language(DEFER CALL qelo_check_layers)
