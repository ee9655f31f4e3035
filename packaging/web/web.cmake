# SPDX-License-Identifier: GPL-3.0-or-later
# The browser edition, built with emscripten against a static Qt for WebAssembly
# (tools/web/build-qt; `make web`): the bench only, and the site folder that publishes it,
# ${CMAKE_BINARY_DIR}/site (target web-site).
include(${CMAKE_CURRENT_LIST_DIR}/notebook.cmake)

# The error report catches the platform's exceptions in every handler; Qt's wasm link turns
# exception catching off, so every file is compiled with it and the bench is linked with it
# (vetrel_web_finish puts the link option last, after Qt's own).
add_compile_options("SHELL:-s DISABLE_EXCEPTION_CATCHING=0")

find_program(VETREL_PYTHON3 python3 HINTS /usr/bin NO_CACHE REQUIRED)
find_program(VETREL_BROTLI brotli REQUIRED)
find_program(VETREL_ZOPFLI zopfli REQUIRED)
set(VETREL_WEB_FONT_DIR /usr/share/fonts/truetype/liberation CACHE PATH
    "Where LiberationSans-Regular.ttf and LiberationSans-Bold.ttf are (fonts-liberation)")

# vetrel_web_finish(): run once all targets exist.
function(vetrel_web_finish)
    # The layouts' fonts and Qt's own translations travel inside the program: the browser has
    # neither. Qt finds its translations through the qt.conf embedded beside them.
    qt_add_resources(vetrel vetrel_web_fonts PREFIX /fonts BASE ${VETREL_WEB_FONT_DIR}
        FILES ${VETREL_WEB_FONT_DIR}/LiberationSans-Regular.ttf
              ${VETREL_WEB_FONT_DIR}/LiberationSans-Bold.ttf)
    # Russian only, the bench's own language: every other of Qt's translations together would
    # add 4 MB to the download; a browser in another language shows Qt's texts in English.
    qt_add_resources(vetrel vetrel_web_translations PREFIX /qt/translations
        BASE ${VETREL_WEB_QT}/translations FILES ${VETREL_WEB_QT}/translations/qtbase_ru.qm)
    qt_add_resources(vetrel vetrel_web_qt_conf PREFIX /qt/etc BASE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}
        FILES ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/qt.conf)
    # The page's loader reaches the file system to put the button pictures into the working
    # folder before the program starts, and the environment for Qt's language.
    set_target_properties(vetrel PROPERTIES QT_WASM_EXTRA_EXPORTED_METHODS "FS,ENV,callMain")
    target_link_libraries(vetrel PRIVATE platform_web)
    target_link_libraries(vetrel PRIVATE "-sDISABLE_EXCEPTION_CATCHING=0")
    vetrel_web_notebook()
    qt_finalize_target(vetrel)

    get_directory_property(pictures DIRECTORY ${PROJECT_SOURCE_DIR}/pictures
        DEFINITION button_pictures)
    set(picture_files)
    foreach(p IN LISTS pictures)
        list(APPEND picture_files ${PROJECT_SOURCE_DIR}/pictures/${p})
    endforeach()
    set(page_files
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/index.html
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vetrel-page.js
        ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/vetrel-page.css
        ${PROJECT_SOURCE_DIR}/pictures/icons/vetrel_64.png
        ${VETREL_NOTEBOOK_PAGE_FILES})
    set(site ${CMAKE_BINARY_DIR}/site)
    add_custom_command(OUTPUT ${site}/.stamp
        COMMAND ${VETREL_PYTHON3} ${PROJECT_SOURCE_DIR}/tools/web/make_site.py
                --out ${site} --brotli ${VETREL_BROTLI} --zopfli ${VETREL_ZOPFLI}
                --program $<TARGET_FILE_DIR:vetrel>/vetrel.js
                --program $<TARGET_FILE_DIR:vetrel>/vetrel.wasm
                --pictures ${picture_files} --page ${page_files}
                --version ${PROJECT_VERSION}
        COMMAND ${CMAKE_COMMAND} -E touch ${site}/.stamp
        DEPENDS vetrel ${picture_files} ${page_files} ${PROJECT_SOURCE_DIR}/tools/web/make_site.py
        COMMENT "Making the site folder ${site}"
        VERBATIM)
    add_custom_target(web-site ALL DEPENDS ${site}/.stamp)

    # The site as a release archive for a teacher without this build: the folder
    # vetrel-web-VERSION/ in a zip, without the build's stamp.
    set(dist vetrel-web-${PROJECT_VERSION})
    set(stage ${CMAKE_BINARY_DIR}/dist)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${dist}.zip
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}
        COMMAND ${CMAKE_COMMAND} -E copy_directory ${site} ${stage}/${dist}
        COMMAND ${CMAKE_COMMAND} -E rm -f ${stage}/${dist}/.stamp
        COMMAND ${CMAKE_COMMAND} -E chdir ${stage}
                ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${dist}.zip --format=zip ${dist}
        COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage}
        DEPENDS ${site}/.stamp
        COMMENT "Packing the site into ${dist}.zip"
        VERBATIM)
    add_custom_target(web-dist DEPENDS ${CMAKE_BINARY_DIR}/${dist}.zip)

    # The benchmark's bare Qt page (tests/web/bare/), against which the bench's idle cost is
    # measured: ${CMAKE_BINARY_DIR}/bare/, built on request only (target web-bare).
    set(bare ${PROJECT_SOURCE_DIR}/tests/web/bare)
    add_executable(vetrel-bare EXCLUDE_FROM_ALL ${bare}/bare_page.cpp)
    target_link_libraries(vetrel-bare PRIVATE Qt6::Widgets "-sDISABLE_EXCEPTION_CATCHING=0")
    set_target_properties(vetrel-bare PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bare)
    qt_finalize_target(vetrel-bare)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/bare/index.html
        COMMAND ${CMAKE_COMMAND} -E copy ${bare}/index.html ${CMAKE_BINARY_DIR}/bare/index.html
        DEPENDS ${bare}/index.html vetrel-bare
        VERBATIM)
    add_custom_target(web-bare DEPENDS ${CMAKE_BINARY_DIR}/bare/index.html)
endfunction()
