# Describes the sources in SOURCE_DIR to the header OUTPUT, which is touched only if it changes.
# The date follows SOURCE_DATE_EPOCH, for builds that must be reproducible.

# Sets `variable` to what git prints, and leaves it alone if git is missing or fails.
function(ask_git variable)
    execute_process(COMMAND git --no-optional-locks ${ARGN} WORKING_DIRECTORY ${SOURCE_DIR}
        RESULT_VARIABLE result OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(result EQUAL 0)
        set(${variable} "${answer}" PARENT_SCOPE)
    endif()
endfunction()

set(git_hash unknown)
set(git_branch unknown)
set(changes "")

# Sources that were unpacked inside some other checkout must not take its revision.
if(EXISTS ${SOURCE_DIR}/.git)
    ask_git(git_hash rev-parse --short=8 HEAD)
    ask_git(git_branch rev-parse --abbrev-ref HEAD)
    ask_git(changes status --porcelain --untracked-files=no)
endif()

if("${changes}" STREQUAL "")
    set(is_dirty false)
else()
    set(is_dirty true)
endif()
string(TIMESTAMP date "%Y-%m-%d" UTC)

configure_file(${CMAKE_CURRENT_LIST_DIR}/version_values.h.in ${OUTPUT} @ONLY)
