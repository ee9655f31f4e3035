# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows edition's zip and installer from the built programs; run by the
# windows-package target as a script (cmake -P) with:
#   VERSION, SOURCE_DIR, OUT_DIR, VETREL_EXE, LAB_EXE, UNINSTALL_EXE, STRIP, MAKENSIS, ICON,
#   QT_TRANSLATIONS
# Out: OUT_DIR/vetrel-VERSION-windows-x86_64.zip (a folder Vetrel-VERSION inside) and
#      OUT_DIR/vetrel-VERSION-setup.exe.
cmake_minimum_required(VERSION 3.25)

set(folder Vetrel-${VERSION})
set(work ${OUT_DIR}/windows-package)
set(stage ${work}/${folder})
file(REMOVE_RECURSE ${work})
file(MAKE_DIRECTORY ${stage})

# The programs without their symbols (they are static: about half the size).
foreach(exe ${VETREL_EXE} ${LAB_EXE})
    get_filename_component(name ${exe} NAME)
    execute_process(COMMAND ${STRIP} -o ${stage}/${name} ${exe} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

# The button pictures beside vetrel.exe: it reads them from its working folder.
set(pictures
    sinus_light sinus_dark radioimp_light radioimp_dark otkl_light otkl_dark ou_light ou_dark
    szhim_light szhim_dark rassh_light rassh_dark pikosr_light pikosr_dark genshum_light
    genshum_dark genshum_gray)
foreach(p ${pictures})
    file(COPY ${SOURCE_DIR}/pictures/${p}.bmp DESTINATION ${stage})
endforeach()

# Qt's own texts (standard buttons, context menus) in the languages the program can be met in:
# Russian, its own, and English for a user whose language is English. Any other language gets
# Qt's built-in English texts.
foreach(language ru en)
    set(qm ${QT_TRANSLATIONS}/qtbase_${language}.qm)
    if(NOT EXISTS ${qm})
        message(FATAL_ERROR "no Qt translation ${qm}")
    endif()
    file(COPY ${qm} DESTINATION ${stage}/translations)
endforeach()

# The licence: the project's own file when there is one, else the GPL 3 text it names.
if(EXISTS ${SOURCE_DIR}/LICENSE)
    set(licence ${SOURCE_DIR}/LICENSE)
else()
    set(licence /usr/share/common-licenses/GPL-3)
endif()
# Texts with Windows line ends, so that every editor shows their lines.
function(windows_text in out)
    file(READ ${in} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${out} "${text}")
endfunction()
windows_text(${licence} ${stage}/LICENSE.txt)
# The read-me in UTF-8 with its byte order mark, which Notepad needs to tell it from ANSI.
file(READ ${SOURCE_DIR}/packaging/windows/README.txt readme)
string(REPLACE "@VERSION@" "${VERSION}" readme "${readme}")
string(REPLACE "\n" "\r\n" readme "${readme}")
string(ASCII 239 187 191 bom)
file(WRITE ${stage}/README.txt "${bom}${readme}")

file(GLOB_RECURSE staged RELATIVE ${stage} ${stage}/*)
list(SORT staged)
set(zip ${OUT_DIR}/vetrel-${VERSION}-windows-x86_64.zip)
file(REMOVE ${zip})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${zip} --format=zip ${folder}
    WORKING_DIRECTORY ${work} COMMAND_ERROR_IS_FATAL ANY)

# The uninstaller removes exactly the files installed.
set(list "")
foreach(f ${staged})
    string(REPLACE "/" "\\" f "${f}")
    string(APPEND list "  Delete \"$INSTDIR\\${f}\"\n")
endforeach()
file(WRITE ${work}/uninstall_files.nsh "${list}")
# uninstall.exe, which only the installer carries (the zip is removed by deleting its folder).
execute_process(COMMAND ${STRIP} -o ${work}/uninstall.exe ${UNINSTALL_EXE} COMMAND_ERROR_IS_FATAL ANY)
set(setup ${OUT_DIR}/vetrel-${VERSION}-setup.exe)
execute_process(COMMAND ${MAKENSIS} -V2 -NOCD
        -DVERSION=${VERSION} -DSTAGE=${stage} -DICON=${ICON}
        -DUNINSTALL_LIST=${work}/uninstall_files.nsh -DUNINSTALL_EXE=${work}/uninstall.exe
        -DOUTFILE=${setup}
        ${SOURCE_DIR}/packaging/windows/vetrel.nsi
    COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Windows edition: ${zip}, ${setup}")
