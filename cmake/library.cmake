# How a folder becomes a target.
#
# Includes are written from the project's root, but no target has the root on its include path. It
# has a folder of links to the public headers of its own folder instead, and to those of the targets
# it names. So a file can include only what its folder's CMakeLists.txt says that it uses, and the
# build refuses to let a folder name what its layer may not use.

include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

# Links `path` into the include folder of `target`, under its path from the root or else under the
# path that a third argument gives.
function(qelo_expose target path)
    if(ARGC GREATER 2)
        set(relative ${ARGV2})
    else()
        file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${path})
    endif()
    set(link ${PROJECT_BINARY_DIR}/include/${target}/${relative})
    get_filename_component(parent ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT IS_SYMLINK ${link})
        file(CREATE_LINK ${path} ${link} SYMBOLIC)
    endif()
endfunction()

# Links the headers of this folder, and of the folders below it that are no target of their own:
# the public ones for `name`'s users, the others for its own sources. Public are `public` if it
# names any, or else all but the private layouts (`_i.h`).
function(qelo_expose_headers name public)
    set(here ${CMAKE_CURRENT_SOURCE_DIR})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${here} ${here}/*.h)
    file(GLOB_RECURSE others RELATIVE ${here} ${here}/*/CMakeLists.txt)
    foreach(other IN LISTS others)
        get_filename_component(folder ${other} DIRECTORY)
        list(FILTER headers EXCLUDE REGEX "^${folder}/")
    endforeach()
    if(NOT public)
        set(public ${headers})
        list(FILTER public EXCLUDE REGEX "_i\\.h$")
    endif()

    # Links of an earlier configuration may show what is private now.
    set(include ${PROJECT_BINARY_DIR}/include)
    file(REMOVE_RECURSE ${include}/${name} ${include}/${name}.internal)
    foreach(header IN LISTS headers)
        if(header IN_LIST public)
            qelo_expose(${name} ${here}/${header})
        else()
            qelo_expose(${name}.internal ${here}/${header})
        endif()
    endforeach()
endfunction()

# qelo_library(name [SOURCES file...] [HEADERS file...] [USES target...] [PRIVATE target...])
#
# Users of `name` see this folder's public headers (or only HEADERS) and those of USES. Its own
# sources also see its other headers and those of PRIVATE; they are compiled by the target
# `name.objects`, and a test that looks inside may use `name.internal`.
function(qelo_library name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;HEADERS;USES;PRIVATE")
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    qelo_expose_headers(${name} "${arg_HEADERS}")

    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_BINARY_DIR}/include/${name})
    target_link_libraries(${name} INTERFACE ${arg_USES})
    qelo_place_target(${name} ${folder})

    if(NOT arg_SOURCES)
        return()
    endif()
    add_library(${name}.internal INTERFACE)
    target_include_directories(${name}.internal INTERFACE
        ${PROJECT_BINARY_DIR}/include/${name}.internal)
    target_link_libraries(${name}.internal INTERFACE ${name} ${arg_PRIVATE})

    add_library(${name}.objects OBJECT ${arg_SOURCES})
    if(folder MATCHES "^sim(/|$)")
        set(side world)
    else()
        set(side firmware)
    endif()
    target_link_libraries(${name}.objects PRIVATE ${name}.internal ${side}_options warnings)
    set_property(GLOBAL APPEND PROPERTY QELO_${side}_OBJECTS $<TARGET_OBJECTS:${name}.objects>)
endfunction()

# qelo_dependency(name SOURCES file... INCLUDES folder... [DEFINES macro...] [USES target...])
#
# Somebody else's sources, compiled as firmware but without our warnings. Its users see INCLUDES,
# DEFINES and USES. This folder is the place for its configuration.
function(qelo_dependency name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;INCLUDES;DEFINES;USES")

    add_library(${name} INTERFACE)
    target_include_directories(${name} SYSTEM INTERFACE ${arg_INCLUDES})
    target_compile_definitions(${name} INTERFACE ${arg_DEFINES})
    target_link_libraries(${name} INTERFACE ${arg_USES})
    set_property(TARGET ${name} PROPERTY QELO_PLACE dependency)

    add_library(${name}.archive STATIC ${arg_SOURCES})
    target_link_libraries(${name}.archive PRIVATE ${name} firmware_options)
    target_compile_options(${name}.archive PRIVATE -w)
    set_property(GLOBAL APPEND PROPERTY QELO_DEPENDENCIES ${name}.archive)
endfunction()

# qelo_executable(name SOURCES file... [USES target...])
#
# A program made of its own sources, which hold its `main`, and of every library. Call it once all
# libraries are declared.
function(qelo_executable name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;USES")
    get_property(firmware GLOBAL PROPERTY QELO_firmware_OBJECTS)
    get_property(world GLOBAL PROPERTY QELO_world_OBJECTS)
    get_property(dependencies GLOBAL PROPERTY QELO_DEPENDENCIES)

    # Of a template that several instantiate the linker keeps the first copy, which must be the
    # firmware's. Its own sources would be linked first, so they are compiled apart.
    add_library(${name}.objects OBJECT ${arg_SOURCES})
    target_link_libraries(${name}.objects PRIVATE ${arg_USES} warnings)
    add_executable(${name} ${firmware} ${world} $<TARGET_OBJECTS:${name}.objects>)
    target_link_libraries(${name} PRIVATE ${dependencies} ${arg_USES} board_link_options)
    set_target_properties(${name} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()
