# SPDX-License-Identifier: GPL-3.0-or-later
# The notebook beside the bench: the page's form (notebook.js, notebook.css) and, inside the
# bench's program, the measurement sheet's C++ of vetrel-lab (lab/student, lab/answers, the
# student's report of lab/report and the libraries under them; no files, no command line) with
# the plain C functions the form calls (notebook_exports.cpp). The exports are linked as an
# object of the program itself, so that the linker keeps them although nothing in the program
# calls them.
set(VETREL_NOTEBOOK_PAGE_FILES
    ${CMAKE_CURRENT_LIST_DIR}/notebook.js
    ${CMAKE_CURRENT_LIST_DIR}/notebook.css)

function(vetrel_web_notebook)
    target_sources(vetrel PRIVATE ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/notebook_exports.cpp)
    target_link_libraries(vetrel PRIVATE lab_report lab_student)
endfunction()
