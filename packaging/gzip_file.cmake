# SPDX-License-Identifier: GPL-3.0-or-later
# cmake -DINPUT=FILE -DOUTPUT=FILE.gz -P gzip_file.cmake: compresses FILE as Debian wants its
# documentation: at the highest level, with no name or time stamp inside, so that the same
# file always gives the same bytes.
execute_process(COMMAND gzip -9 -n -c INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}")
    message(FATAL_ERROR "gzip failed on ${INPUT}")
endif()
