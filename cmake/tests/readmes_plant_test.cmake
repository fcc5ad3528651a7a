# The README check passes a copy of a folder whose README maps it, and fails
# that copy with each fault planted in turn: a header the README does not name,
# a sub-folder it does not name, a file it names that does not exist, a README
# over 150 lines, a map entry over two lines or too long, a missing section. A header in the tests is not asked for.
#
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -P readmes_plant_test.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${ROOT}/cmake/check_readmes.cmake)
set(folder terminal/quotes/list)
set(copy ${WORK}/${folder})

function(fresh_copy)
  file(REMOVE_RECURSE ${WORK})
  get_filename_component(parent ${copy} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(COPY ${ROOT}/${folder} DESTINATION ${parent})
endfunction()

function(run_check expect_ok expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${WORK} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed on a copy whose README maps it:\n${text}")
  endif()
  if(NOT expect_ok)
    if(rc EQUAL 0)
      message(FATAL_ERROR "the check passed what it must refuse (${expected}):\n${text}")
    endif()
    string(FIND "${text}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the refusal does not say \"${expected}\":\n${text}")
    endif()
  endif()
endfunction()

# The copy as it stands, and with a header in its tests.
fresh_copy()
run_check(TRUE "")
file(WRITE ${copy}/tests/planted_fixture.h "#pragma once\n")
run_check(TRUE "")

# A header the README does not name.
file(GLOB prefix RELATIVE ${copy}/include LIST_DIRECTORIES true ${copy}/include/*)
file(WRITE ${copy}/include/${prefix}/planted_rows.h "#pragma once\n")
run_check(FALSE "${folder}/README.md: names no header include/${prefix}/planted_rows.h")

# A sub-folder the README does not name.
fresh_copy()
file(MAKE_DIRECTORY ${copy}/planted)
run_check(FALSE "${folder}/README.md: names no folder planted/")

# A file the README names that does not exist.
fresh_copy()
file(APPEND ${copy}/README.md "- `src/planted_gone.cpp`: gone.\n")
run_check(FALSE "${folder}/README.md: names `src/planted_gone.cpp`, which does not exist")

# A README of 151 lines.
fresh_copy()
file(READ ${copy}/README.md text)
string(REGEX MATCHALL "\n" breaks "${text}")
list(LENGTH breaks lines)
string(REPEAT "-\n" 151 filler)
file(WRITE ${copy}/README.md "${text}${filler}")
math(EXPR total "${lines} + 151")
run_check(FALSE "${folder}/README.md: ${total} lines, more than 150")

# A map entry that goes on over a second line, and one too long for a line.
fresh_copy()
string(REPLACE "\n## Map\n" "\n## Map\n- `src/`: the sources,\n  one per header.\n" wrapped "${text}")
file(WRITE ${copy}/README.md "${wrapped}")
run_check(FALSE "${folder}/README.md: a map entry goes on over a second line:   one per header.")
string(REPEAT "x" 121 long)
string(REPLACE "\n## Map\n" "\n## Map\n- `src/`: ${long}\n" wide "${text}")
file(WRITE ${copy}/README.md "${wide}")
run_check(FALSE "${folder}/README.md: a map line of 131 bytes, more than 130")

# A README without its rules.
fresh_copy()
string(REPLACE "\n## Rules\n" "\n## The rules\n" text "${text}")
file(WRITE ${copy}/README.md "${text}")
run_check(FALSE "${folder}/README.md: no section \"## Rules\"")

message(STATUS "readmes_plant_test: each planted fault was refused")
