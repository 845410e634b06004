# Sets tavix_build_id: TAVIX_BUILD_ID when given, else the first seven characters of the commit that the
# sources are checked out at, else "0000000". It names the commit only, never the time or the state of the
# files, so that one commit always builds the same program. A new commit makes CMake configure again.

set(tavix_build_id 0000000)
# That is also what the setting held before it could be left empty.
if(TAVIX_BUILD_ID AND NOT TAVIX_BUILD_ID STREQUAL "0000000")
    set(tavix_build_id ${TAVIX_BUILD_ID})
    return()
endif()

find_package(Git QUIET)
if(NOT GIT_FOUND)
    return()
endif()
execute_process(
    COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --show-toplevel --git-path HEAD --git-path packed-refs
            HEAD --symbolic-full-name HEAD
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
    RESULT_VARIABLE failed
    OUTPUT_VARIABLE answer
    OUTPUT_STRIP_TRAILING_WHITESPACE
    ERROR_QUIET)
if(failed)
    return()
endif()
string(REPLACE "\n" ";" answer "${answer}")
list(GET answer 0 top)
# Sources unpacked inside some other checkout are not that checkout's.
file(REAL_PATH ${top} top)
file(REAL_PATH ${PROJECT_SOURCE_DIR} sources)
if(NOT top STREQUAL sources)
    return()
endif()
list(GET answer 1 head_file)
list(GET answer 2 packed_refs)
list(GET answer 3 commit)
string(SUBSTRING ${commit} 0 7 tavix_build_id)

set(watched ${head_file} ${packed_refs})
list(LENGTH answer lines)
if(lines GREATER 4)
    list(GET answer 4 branch)
    execute_process(
        COMMAND ${GIT_EXECUTABLE} rev-parse --path-format=absolute --git-path ${branch}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE branch_file
        OUTPUT_STRIP_TRAILING_WHITESPACE
        ERROR_QUIET)
    list(APPEND watched ${branch_file})
endif()
foreach(file IN LISTS watched)
    if(EXISTS ${file})
        set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
    endif()
endforeach()
