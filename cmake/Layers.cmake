# tavix_row(<folder>...)
#
# Makes a library tavix_<folder> of each folder. Rows are declared from the bottom up: a folder links
# the rows declared before its own, and the build fails when it includes any other folder.
function(tavix_row)
    set(below ${TAVIX_FOLDERS})
    list(TRANSFORM below PREPEND tavix_ OUTPUT_VARIABLE libraries_below)
    list(TRANSFORM libraries_below REPLACE / _)

    foreach(folder IN LISTS ARGN)
        string(REPLACE / _ library tavix_${folder})
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${folder}/*.cpp ${folder}/*.h)
        if(folder STREQUAL desktop)
            list(FILTER sources EXCLUDE REGEX "/desktop/(linux|memory)/") # rows of their own
        endif()

        add_library(${library} STATIC ${sources})
        set_target_properties(${library} PROPERTIES LINKER_LANGUAGE CXX)
        target_link_libraries(${library} PUBLIC ${libraries_below})
        tavix_check_includes(${library} ALLOW ${folder} ${below} SOURCES ${sources})
    endforeach()

    set(TAVIX_FOLDERS ${below} ${ARGN} PARENT_SCOPE)
endfunction()

# tavix_desktop(<name>)
#
# Makes a library tavix_desktop_<name> of one implementation of the desktop's interfaces. No row may use it.
function(tavix_desktop name)
    file(GLOB sources CONFIGURE_DEPENDS desktop/${name}/*.cpp desktop/${name}/*.h)
    add_library(tavix_desktop_${name} STATIC ${sources})
    target_link_libraries(tavix_desktop_${name} PUBLIC tavix_desktop)
    tavix_check_includes(tavix_desktop_${name} ALLOW base desktop desktop/${name} SOURCES ${sources})
endfunction()

# tavix_check_includes(<target> ALLOW <folder>... SOURCES <file>...)
function(tavix_check_includes target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ALLOW;SOURCES")
    set(script ${PROJECT_SOURCE_DIR}/cmake/check_includes.py)
    set(stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}.includes)
    add_custom_command(
        OUTPUT ${stamp}
        COMMAND Python3::Interpreter ${script} --allow ${arg_ALLOW} --sources ${arg_SOURCES}
        COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
        DEPENDS ${script} ${arg_SOURCES}
        COMMENT "Checking the includes of ${target}"
        VERBATIM)
    target_sources(${target} PRIVATE ${stamp})
endfunction()
