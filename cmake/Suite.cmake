# Helpers shared by every folder of the build.
#
# The installation folder is laid out under ${SUITE_DIR} (build/suite/): programs
# sit at its top (they find the folder from /proc/self/exe), shipped files are
# copied below it by suite_install_tree().

set(SUITE_DIR ${CMAKE_BINARY_DIR}/suite CACHE INTERNAL "installation folder of the build")
file(MAKE_DIRECTORY ${SUITE_DIR})

find_package(GTest REQUIRED)
include(GoogleTest)

add_custom_target(suite_layout ALL)

# Warnings for our own code.
function(suite_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# A program of the suite: built straight into the installation folder.
function(suite_program target)
  suite_target_defaults(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})
endfunction()

# A shared library of the suite (quotefeed, scriptcc, ...): beside the programs,
# found through an $ORIGIN run path.
function(suite_shared_library target)
  suite_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})
endfunction()

# Copy a folder of shipped files into the installation folder at build time.
#   suite_install_tree(<source folder> <destination below build/suite>)
function(suite_install_tree src dest)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${src} ${src}/*)
  set(outputs)
  foreach(f IN LISTS files)
    set(out ${SUITE_DIR}/${dest}/${f})
    add_custom_command(OUTPUT ${out}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different ${src}/${f} ${out}
      DEPENDS ${src}/${f}
      COMMENT "Laying out ${dest}/${f}" VERBATIM)
    list(APPEND outputs ${out})
  endforeach()
  string(MAKE_C_IDENTIFIER "layout_${dest}_${src}" tgt)
  add_custom_target(${tgt} DEPENDS ${outputs})
  add_dependencies(suite_layout ${tgt})
endfunction()

# A GoogleTest program registered with CTest.
#   suite_test(<name> SOURCES ... [LIBS ...] [LABEL unit|integration|gui])
# Each test case becomes one CTest test, run with TZ pinned to exchange time;
# suitetest::BuiltSuiteDir() names the installation folder of the build.
function(suite_test name)
  cmake_parse_arguments(T "" "LABEL;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  suite_target_defaults(${name})
  target_link_libraries(${name} PRIVATE ${T_LIBS} suite_testing GTest::gmock GTest::gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "TZ=Asia/Shanghai")
endfunction()
