# SPDX-License-Identifier: GPL-3.0-or-later
# Writes and installs the two ways in: the launcher `vetrel` on the PATH and the desktop entry,
# for the prefix being installed to. Runs inside the install script, where CMAKE_INSTALL_PREFIX
# is this installation's prefix (cmake --install --prefix, or the package's /usr); DESTDIR only
# says where the files go, so it is part of neither. The VETREL_* variables come from the
# top-level CMakeLists.txt.

function(vetrel_installed_path dir out)
    if(IS_ABSOLUTE "${dir}")
        set(${out} "${dir}" PARENT_SCOPE)
    else()
        set(${out} "${CMAKE_INSTALL_PREFIX}/${dir}" PARENT_SCOPE)
    endif()
endfunction()

vetrel_installed_path("${VETREL_BINDIR}" bindir)
vetrel_installed_path("${VETREL_DATADIR}" datadir)
vetrel_installed_path("${VETREL_PICTURESDIR}" picturesdir)
vetrel_installed_path("${VETREL_PROGRAMDIR}" programdir)
set(program "${bindir}/vetrel")

if(program MATCHES "[\n\r\t]" OR picturesdir MATCHES "[\n\r\t]")
    message(FATAL_ERROR "A desktop entry cannot name a folder with a line break or tab: "
                        "${CMAKE_INSTALL_PREFIX}")
endif()

# A staging folder of its own for each destination, so that installations running at the
# same time (a package being made while the tests install) do not share a file.
string(SHA1 key "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staging "${VETREL_DESKTOP_WORK_DIR}/entry-points-${key}")

# The launcher finds the pictures and the program from its own place, so that it serves
# wherever the installed tree ends up (a package unpacked elsewhere, a prefix moved whole). Its
# two paths are written in single quotes, where the shell takes every character as it is but
# the quote itself, which is closed, escaped and reopened.
function(vetrel_shell_quoted text out)
    string(REPLACE "'" "'\\''" text "${text}")
    set(${out} "'${text}'" PARENT_SCOPE)
endfunction()
file(RELATIVE_PATH to_pictures "${bindir}" "${picturesdir}")
file(RELATIVE_PATH to_program "${bindir}" "${programdir}/vetrel")
vetrel_shell_quoted("${to_pictures}" VETREL_LAUNCHER_PICTURES)
vetrel_shell_quoted("${to_program}" VETREL_LAUNCHER_PROGRAM)
configure_file("${VETREL_LAUNCHER_TEMPLATE}" "${staging}/vetrel" @ONLY)
file(INSTALL "${staging}/vetrel" DESTINATION "${bindir}"
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                     WORLD_READ WORLD_EXECUTE)

# Exec: a program path with a reserved character is quoted, and within the quotes '"', '`',
# '$' and '\' are escaped; '%' is doubled, since Exec gives it a meaning. Then, as in every
# string value, each '\' is written as '\\'.
set(exec "${program}")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[^A-Za-z0-9/._+,=@:%-]")
    string(REPLACE "\\" "\\\\" exec "${exec}")
    string(REPLACE "\"" "\\\"" exec "${exec}")
    string(REPLACE "`" "\\`" exec "${exec}")
    string(REPLACE "$" "\\$" exec "${exec}")
    set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" VETREL_DESKTOP_EXEC "${exec}")
string(REPLACE "\\" "\\\\" VETREL_DESKTOP_TRYEXEC "${program}")
string(REPLACE "\\" "\\\\" VETREL_DESKTOP_PATH "${picturesdir}")
# A leading blank of a value would be dropped: \s keeps it.
string(REGEX REPLACE "^ " "\\\\s" VETREL_DESKTOP_PATH "${VETREL_DESKTOP_PATH}")

set(entry "${staging}/${VETREL_APP_ID}.desktop")
configure_file("${VETREL_DESKTOP_TEMPLATE}" "${entry}" @ONLY)
file(INSTALL "${entry}" DESTINATION "${datadir}/applications")
file(REMOVE_RECURSE "${staging}")
