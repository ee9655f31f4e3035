# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows edition, cross-built with MinGW-w64 against a static Qt
# (tools/windows/build-qt, tools/windows/mingw-w64-x86_64.cmake; `make windows`).

# CTest runs the test programs under Wine, in a prefix of the build's own.
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tools/windows/wine-run --prefix
    ${CMAKE_BINARY_DIR}/wine-prefix)

# Static programs: no MinGW runtime libraries beside them.
add_link_options(-static -static-libgcc -static-libstdc++)

# The program's icon in its executable (the task bar, the shortcuts, the installer).
# The system's Python (a Python of one's own first on PATH would do too, but need not exist).
find_program(VETREL_PYTHON3 python3 HINTS /usr/bin NO_CACHE REQUIRED)
set(VETREL_WINDOWS_ICON ${CMAKE_BINARY_DIR}/packaging/windows/vetrel.ico)
set(icon_pngs)
foreach(size 16 24 32 48 64 128 256)
    list(APPEND icon_pngs ${PROJECT_SOURCE_DIR}/pictures/icons/vetrel_${size}.png)
endforeach()
add_custom_command(OUTPUT ${VETREL_WINDOWS_ICON}
    COMMAND ${VETREL_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${VETREL_WINDOWS_ICON}
            ${icon_pngs}
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_ico.py ${icon_pngs}
    VERBATIM)
add_custom_target(vetrel_windows_icon DEPENDS ${VETREL_WINDOWS_ICON})

set(VETREL_WINDOWS_FONT_DIR /usr/share/fonts/truetype/liberation CACHE PATH
    "Where LiberationSans-Regular.ttf and LiberationSans-Bold.ttf are (fonts-liberation)")

# vetrel_windows_resources(TARGET DESCRIPTION): the program's icon, its manifest and its version
# details (Explorer's Properties, Details) linked into it.
function(vetrel_windows_resources target description)
    set(NAME ${target})
    set(DESCRIPTION "${description}")
    set(VERSION ${PROJECT_VERSION})
    string(REPLACE "." "," VERSION_COMMAS "${PROJECT_VERSION},0")
    set(COPYRIGHT "Авторы Vetrel; GNU GPL версии 3 или новее")
    set(ICON ${VETREL_WINDOWS_ICON})
    set(dir ${CMAKE_BINARY_DIR}/packaging/windows)
    set(MANIFEST ${dir}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${MANIFEST} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${dir}/${target}.rc
        @ONLY)
    target_sources(${target} PRIVATE ${dir}/${target}.rc)
    set_source_files_properties(${dir}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${VETREL_WINDOWS_ICON};${MANIFEST}")
    add_dependencies(${target} vetrel_windows_icon)
endfunction()

# The executables defined in `dir` and below it.
function(vetrel_windows_programs dir out)
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    set(found)
    foreach(t ${targets})
        get_target_property(type ${t} TYPE)
        if(type STREQUAL "EXECUTABLE")
            list(APPEND found ${t})
        endif()
    endforeach()
    foreach(s ${subdirs})
        vetrel_windows_programs(${s} sub)
        list(APPEND found ${sub})
    endforeach()
    set(${out} ${found} PARENT_SCOPE)
endfunction()

# vetrel_windows_finish(): run once all targets exist. Every program gets the Qt plugins it
# needs linked in: the Windows platform for the bench (with the native style), the Windows and
# the offscreen platforms for the others (the lab and the tests run without a window). Pictures
# are BMP and PNG, which Qt Gui reads itself, so no image format plugin is linked.
function(vetrel_windows_finish)
    if(CMAKE_CROSSCOMPILING)
        vetrel_windows_drive_paths()
    endif()
    vetrel_windows_programs(${PROJECT_SOURCE_DIR} programs)
    foreach(p ${programs})
        if(p STREQUAL "vetrel")
            qt_import_plugins(${p}
                INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QWindowsVistaStylePlugin
                EXCLUDE_BY_TYPE imageformats)
        else()
            qt_import_plugins(${p}
                INCLUDE Qt6::QWindowsIntegrationPlugin Qt6::QOffscreenIntegrationPlugin
                EXCLUDE_BY_TYPE imageformats styles)
        endif()
    endforeach()

    # Qt's own texts in the user's language come from the folder "translations" beside
    # vetrel.exe: the static Qt would look below the build machine's prefix.
    set(qt_conf_dir ${CMAKE_BINARY_DIR}/packaging/windows/qt_conf)
    file(WRITE ${qt_conf_dir}/qt.conf "[Paths]\nPrefix=.\nTranslations=translations\n")
    qt_add_resources(vetrel vetrel_qt_conf PREFIX /qt/etc BASE ${qt_conf_dir}
        FILES ${qt_conf_dir}/qt.conf)

    # vetrel-lab carries Liberation Sans, the metric twin of the Arial its figures are laid out
    # for, for a Windows that knows neither (platform/text_fonts_windows.cpp).
    qt_add_resources(vetrel-lab vetrel_lab_fonts PREFIX /fonts BASE ${VETREL_WINDOWS_FONT_DIR}
        FILES ${VETREL_WINDOWS_FONT_DIR}/LiberationSans-Regular.ttf
              ${VETREL_WINDOWS_FONT_DIR}/LiberationSans-Bold.ttf)

    # The bench is a windowed program; vetrel-lab and the tests are console programs.
    set_target_properties(vetrel PROPERTIES WIN32_EXECUTABLE ON)
    vetrel_windows_resources(vetrel "Vetrel — лабораторный стенд автоматических регуляторов уровня")
    vetrel_windows_resources(vetrel-lab
        "vetrel-lab — характеристики, осциллограммы и ответы к заданию стенда Vetrel")

    # uninstall.exe of the installed program, on the Windows API alone (no Qt): it runs the NSIS
    # uninstaller (uninstall.dat) and ends with its status (packaging/windows/uninstall.cpp).
    add_executable(vetrel-uninstall WIN32 ${PROJECT_SOURCE_DIR}/packaging/windows/uninstall.cpp)
    set_target_properties(vetrel-uninstall PROPERTIES OUTPUT_NAME uninstall)
    target_link_options(vetrel-uninstall PRIVATE -municode)
    vetrel_windows_resources(vetrel-uninstall "Удаление Vetrel")

    find_program(VETREL_MINGW_STRIP x86_64-w64-mingw32-strip REQUIRED)
    find_program(VETREL_MAKENSIS makensis REQUIRED)
    add_custom_target(windows-package
        COMMAND ${CMAKE_COMMAND}
            -DVERSION=${PROJECT_VERSION} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
            -DOUT_DIR=${CMAKE_BINARY_DIR} -DVETREL_EXE=$<TARGET_FILE:vetrel>
            -DLAB_EXE=$<TARGET_FILE:vetrel-lab> -DUNINSTALL_EXE=$<TARGET_FILE:vetrel-uninstall>
            -DSTRIP=${VETREL_MINGW_STRIP}
            -DMAKENSIS=${VETREL_MAKENSIS} -DICON=${VETREL_WINDOWS_ICON}
            -DQT_TRANSLATIONS=${VETREL_WINDOWS_QT}/translations
            -P ${PROJECT_SOURCE_DIR}/packaging/windows/package.cmake
        DEPENDS vetrel vetrel-lab vetrel-uninstall vetrel_windows_icon
            ${PROJECT_SOURCE_DIR}/packaging/windows/package.cmake
            ${PROJECT_SOURCE_DIR}/packaging/windows/vetrel.nsi
            ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt
        VERBATIM)
endfunction()

# Under Wine the build machine's root is drive Z:. A path the build gives a test program
# ("/work/.../pictures", the lab's executable) would be taken on the current drive, which for a
# test working in a temporary folder is C:, so the cross build names the drive.
function(vetrel_windows_drive_paths)
    vetrel_windows_programs(${PROJECT_SOURCE_DIR} programs)
    set(libraries)
    foreach(p ${programs})
        get_target_property(linked ${p} LINK_LIBRARIES)
        foreach(l ${linked})
            if(TARGET ${l})
                list(APPEND libraries ${l})
            endif()
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES libraries)
    foreach(t ${programs} ${libraries})
        get_target_property(aliased ${t} ALIASED_TARGET)
        get_target_property(imported ${t} IMPORTED)
        if(aliased OR imported)
            continue()
        endif()
        foreach(property COMPILE_DEFINITIONS INTERFACE_COMPILE_DEFINITIONS)
            get_target_property(definitions ${t} ${property})
            if(NOT definitions)
                continue()
            endif()
            set(changed)
            foreach(d ${definitions})
                string(REGEX REPLACE "^([A-Za-z0-9_]+)=\"(/|\\$<TARGET_FILE:)" "\\1=\"Z:\\2" d "${d}")
                list(APPEND changed "${d}")
            endforeach()
            set_property(TARGET ${t} PROPERTY ${property} "${changed}")
        endforeach()
    endforeach()
endfunction()
