# tavix_embed_pages(<target>)
#
# Builds the pages in web/ with Vite and embeds the result as tavix::embedded::pages().
function(tavix_embed_pages target)
    set(root ${PROJECT_SOURCE_DIR})
    set(built ${PROJECT_BINARY_DIR}/pages)
    set(installed ${root}/node_modules/.package-lock.json)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/web/src/* ${root}/data/icons/*)
    list(FILTER sources EXCLUDE REGEX "\\.test\\.ts$")

    add_custom_command(
        OUTPUT ${built}/index.html
        COMMAND sh -c "[ '${installed}' -nt package-lock.json ] || npm ci --no-audit --no-fund"
        COMMAND ${CMAKE_COMMAND} -E env ${TAVIX_PAGE_SETTINGS}
                npm run --silent build -- --outDir ${built} --emptyOutDir --logLevel warn
        DEPENDS ${sources} ${TAVIX_BUILD_ID_HEADER} ${root}/web/index.html ${root}/web/captcha.html ${root}/web/vite.config.ts ${root}/package-lock.json
        WORKING_DIRECTORY ${root}
        COMMENT "Building the pages"
        VERBATIM)
    tavix_embed(${target} NAME pages FOLDER ${built} DEPENDS ${built}/index.html)
endfunction()
