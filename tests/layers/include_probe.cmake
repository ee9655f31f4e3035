# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DCOMPILER=... -DFLAGS=a;b;... -DALLOWED=x.h -DFORBIDDEN=y.h -DWORK=dir -P include_probe.cmake
# One layer's include check: a file that includes ALLOWED, a header the layer may use, compiles
# with the layer's flags (its include roots and those of the layers it links); a file that
# includes FORBIDDEN, a header of a layer it may not use, fails to compile because the compiler
# finds no such header. Any other failure fails the check.
foreach(var COMPILER FLAGS ALLOWED FORBIDDEN WORK)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "include_probe.cmake needs -D${var}=...")
    endif()
endforeach()
file(MAKE_DIRECTORY ${WORK})

function(compile header result output)
    string(MAKE_C_IDENTIFIER "${header}" id)
    set(probe ${WORK}/${id}.cpp)
    file(WRITE ${probe} "#include \"${header}\"\n")
    execute_process(COMMAND ${COMPILER} ${FLAGS} -fsyntax-only ${probe}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
    set(${result} ${status} PARENT_SCOPE)
    set(${output} "${out}" PARENT_SCOPE)
endfunction()

compile(${ALLOWED} status out)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${ALLOWED}, which the layer may include, does not compile:\n${out}")
endif()

compile(${FORBIDDEN} status out)
if(status EQUAL 0)
    message(FATAL_ERROR "${FORBIDDEN} compiles, although the layer may not include it")
endif()
string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${FORBIDDEN}")
if(NOT out MATCHES "${pattern}: No such file or directory|'${pattern}' file not found")
    message(FATAL_ERROR "${FORBIDDEN} fails to compile, but not for want of the header:\n${out}")
endif()
message(STATUS "${ALLOWED} compiles, ${FORBIDDEN} is not found")
