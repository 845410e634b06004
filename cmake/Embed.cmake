# tavix_embed(<target> NAME <name> FOLDER <folder> DEPENDS <file or target>...)
#
# Builds every file below the folder into the target. The code includes "embedded/<name>.h" and calls
# tavix::embedded::<name>(). The folder is read during the build, so it may be a generated one.
function(tavix_embed target)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;FOLDER" "DEPENDS")
    set(script ${PROJECT_SOURCE_DIR}/cmake/embed.py)
    set(source ${TAVIX_GENERATED_DIR}/embedded/${arg_NAME}.cpp)

    file(CONFIGURE OUTPUT ${TAVIX_GENERATED_DIR}/embedded/${arg_NAME}.h @ONLY CONTENT [[
#pragma once
#include "base/embedded.h"
namespace tavix::embedded { Files @arg_NAME@(); }
]])
    add_custom_command(
        OUTPUT ${source}
        COMMAND Python3::Interpreter ${script} ${arg_NAME} ${arg_FOLDER} ${source}
        DEPENDS ${script} ${arg_DEPENDS}
        COMMENT "Embedding ${arg_NAME}"
        VERBATIM)
    target_sources(${target} PRIVATE ${source})
endfunction()
