# The layer check fails on a planted climbing include (below the framework and
# inside the terminal), on "*" for a folder that offers headers and on a table
# with a cycle, and passes the same copy without them.
#
#   cmake -DROOT=<source tree> -DWORK=<scratch folder> -P layers_plant_test.cmake
cmake_minimum_required(VERSION 3.25)

set(check ${ROOT}/cmake/check_layers.cmake)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/cmake)
file(COPY ${ROOT}/cmake/layers.txt DESTINATION ${WORK}/cmake)
# A copy of the foundation and of the trading core's headers, of the contract
# quote list and of the terminal shell's headers.
file(COPY ${ROOT}/framework/foundation DESTINATION ${WORK}/framework)
file(COPY ${ROOT}/framework/trading/include DESTINATION ${WORK}/framework/trading)
file(COPY ${ROOT}/terminal/quotes/list DESTINATION ${WORK}/terminal/quotes)
file(COPY ${ROOT}/terminal/shell/include DESTINATION ${WORK}/terminal/shell)

function(run_check root table expect_ok)
  execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLAYERS=${table} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  set(text "${out}${err}")
  if(expect_ok AND NOT rc EQUAL 0)
    message(FATAL_ERROR "the check failed on a copy that keeps to the layers:\n${text}")
  endif()
  if(NOT expect_ok AND rc EQUAL 0)
    message(FATAL_ERROR "the check passed what it must refuse:\n${text}")
  endif()
  set(check_output "${text}" PARENT_SCOPE)
endfunction()

# The copy as it stands keeps to the layers.
run_check(${WORK} ${WORK}/cmake/layers.txt TRUE)

# A file of VICTIM (a folder OWN) that includes HEADER of the folder TARGET
# is refused, named by file and line; the file is put back afterwards.
function(expect_refused_include victim header own target)
  file(READ ${WORK}/${victim} text)
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks lines)
  math(EXPR planted "${lines} + 1")
  file(APPEND ${WORK}/${victim} "#include \"${header}\"\n")
  run_check(${WORK} ${WORK}/cmake/layers.txt FALSE)
  if(NOT check_output MATCHES "${victim}:${planted}: ${own} includes ${header} of ${target}")
    message(FATAL_ERROR "the refusal does not name the planted line ${victim}:${planted}:\n${check_output}")
  endif()
  file(WRITE ${WORK}/${victim} "${text}")
endfunction()

# A foundation file that includes the trading core.
expect_refused_include(framework/foundation/src/log.cpp trading/trade_init.h framework/foundation framework/trading)

# The same include in the foundation's tests is test code: allowed.
file(MAKE_DIRECTORY ${WORK}/framework/foundation/tests)
file(WRITE ${WORK}/framework/foundation/tests/planted_test.cpp "#include \"trading/trade_init.h\"\n")
run_check(${WORK} ${WORK}/cmake/layers.txt TRUE)

# Inside the terminal: the quote list, listed below the shell but not naming it,
# includes the shell's login window ("*" let every terminal folder include
# every one above it).
expect_refused_include(terminal/quotes/list/src/user_sel.cpp shell/login_window.h terminal/quotes/list terminal/shell)

# The quote list's row as "*" (the shell would be allowed again): refused, since
# the quote list offers headers; "*" is for programs.
file(READ ${WORK}/cmake/layers.txt table)
string(REGEX REPLACE "\nterminal/quotes/list[ \t]*:[^\n]*(\n[ \t]+[^\n]*)*" "\nterminal/quotes/list : *" star "${table}")
if(star STREQUAL table)
  message(FATAL_ERROR "the table has no row terminal/quotes/list to plant \"*\" on")
endif()
file(WRITE ${WORK}/cmake/star.txt "${star}")
run_check(${WORK} ${WORK}/cmake/star.txt FALSE)
if(NOT check_output MATCHES "terminal/quotes/list offers headers, so its row names the folders it includes")
  message(FATAL_ERROR "the refusal of \"*\" does not name the folder:\n${check_output}")
endif()

# A table in which a folder names one below it (a cycle in the making).
file(WRITE ${WORK}/cmake/cycle.txt "platform :\nframework/foundation : platform framework/trading\nframework/trading : framework/foundation\n")
run_check(${WORK} ${WORK}/cmake/cycle.txt FALSE)
if(NOT check_output MATCHES "framework/foundation names framework/trading, which is not a folder above it")
  message(FATAL_ERROR "the refusal of the table does not name the arrow:\n${check_output}")
endif()
message(STATUS "layers_plant_test: the planted includes, the \"*\" row and the cycle were refused")
