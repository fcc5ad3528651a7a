# Helpers shared by every folder of the build.
#
# The installation folder is laid out under ${SUITE_DIR} (build/suite/): programs
# sit at its top (they find the folder from /proc/self/exe), shipped files are
# copied below it by suite_install_tree(). `cmake --install build --prefix DIR`
# lays out DIR the same way: every helper below that puts something into
# build/suite also registers its install rule, and files the build generates
# there are registered with suite_install_generated(). Programs and libraries
# find each other through "$ORIGIN" run paths, so both folders can move.

set(SUITE_DIR ${CMAKE_BINARY_DIR}/suite CACHE INTERNAL "installation folder of the build")
file(MAKE_DIRECTORY ${SUITE_DIR})

find_package(GTest REQUIRED)
include(GoogleTest)

add_custom_target(suite_layout ALL)

# Warnings for our own code.
function(suite_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Install a built program, library or module where the build laid it out
# below ${SUITE_DIR} (nothing for targets built elsewhere, such as test probes).
function(suite_install_built target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  else()
    get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
  endif()
  if(NOT dir)
    return()
  endif()
  file(RELATIVE_PATH rel ${SUITE_DIR} ${dir})
  if(rel MATCHES "^\\.\\.")
    return()
  endif()
  if(rel STREQUAL "")
    set(rel .)
  endif()
  install(TARGETS ${target} RUNTIME DESTINATION ${rel} LIBRARY DESTINATION ${rel})
endfunction()

# Run paths of what lies in the installation folder: the folder of the file
# itself, never a folder of the build (the same in build/suite and installed).
function(suite_origin_rpath target)
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN" BUILD_WITH_INSTALL_RPATH ON)
endfunction()

# A program of the suite: built straight into the installation folder.
function(suite_program target)
  suite_target_defaults(${target})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})
  suite_origin_rpath(${target})
  suite_install_built(${target})
endfunction()

# A shared library of the suite: beside the programs, found through their
# $ORIGIN run path. A library that programs link carries the suite's version
# (libscriptcc.so.0 -> libscriptcc.so.0.1.0); one that is loaded or looked
# for by its file name (PLUGIN: quotefeed.so, thosttraderapi_se.so) has none.
#   suite_shared_library(<target> [PLUGIN])
function(suite_shared_library target)
  cmake_parse_arguments(L "PLUGIN" "" "" ${ARGN})
  suite_target_defaults(${target})
  set_target_properties(${target} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${SUITE_DIR}
    RUNTIME_OUTPUT_DIRECTORY ${SUITE_DIR})
  if(NOT L_PLUGIN)
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  suite_origin_rpath(${target})
  suite_install_built(${target})
endfunction()

# Files the build generates into the installation folder (paths below
# ${SUITE_DIR}), installed at the same place.
#   suite_install_generated(<path> ...)
function(suite_install_generated)
  foreach(path IN LISTS ARGN)
    get_filename_component(dir ${path} DIRECTORY)
    if(dir STREQUAL "")
      set(dir .)
    endif()
    install(FILES ${SUITE_DIR}/${path} DESTINATION ${dir})
  endforeach()
endfunction()

# Copy a folder of shipped files into the installation folder at build time.
#   suite_install_tree(<source folder> <destination below build/suite> [TARGET_VAR <var>])
# TARGET_VAR names a variable that receives the target laying the folder out.
function(suite_install_tree src dest)
  cmake_parse_arguments(I "" "TARGET_VAR" "" ${ARGN})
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
  install(DIRECTORY ${src}/ DESTINATION ${dest} USE_SOURCE_PERMISSIONS)
  if(I_TARGET_VAR)
    set(${I_TARGET_VAR} ${tgt} PARENT_SCOPE)
  endif()
endfunction()

# A GoogleTest program registered with CTest.
#   suite_test(<name> SOURCES ... [LIBS ...] [LABEL unit|integration|gui])
# Each test case becomes one CTest test, run with TZ pinned to exchange time;
# suitetest::BuiltSuiteDir() names the installation folder of the build.
# LABEL gui: the main makes a QApplication on the offscreen platform with a
# private runtime folder; testing/gui_test.h writes screenshots into
# build/screenshots/<test suite>/.
function(suite_test name)
  # SERIAL: the test runs while no other test does (it watches ports of the
  # whole machine).
  cmake_parse_arguments(T "SERIAL" "LABEL;TIMEOUT" "SOURCES;LIBS;DEPENDS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${name} ${T_SOURCES})
  suite_target_defaults(${name})
  set(properties LABELS ${T_LABEL} TIMEOUT ${T_TIMEOUT} ENVIRONMENT "TZ=Asia/Shanghai")
  if(T_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  if(T_LABEL STREQUAL "gui")
    # Qt on the offscreen platform; the main makes the QApplication.
    set(main suite_testing_gui)
    list(APPEND properties ENVIRONMENT_MODIFICATION "QT_QPA_PLATFORM=set:offscreen")
  else()
    set(main suite_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} ${main} suite_testing GTest::gmock GTest::gtest)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  if(T_DEPENDS)
    add_dependencies(${name} ${T_DEPENDS})
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${properties})
endfunction()

# A libFuzzer target built with clang (g++ has no libFuzzer), with a short run
# registered as a test; nothing when clang's fuzzer runtime is missing
# (Debian: clang, libclang-rt-14-dev).
#   suite_fuzz_target(<name> SOURCES ... [INCLUDES ...] [LINK ...] [DEPENDS ...]
#                     [CORPUS dir] [SECONDS n] [MAX_LEN n] [ARGS ...])
# The program is build/tests/<name>; `./build.sh fuzz <name> [seconds]` runs it longer.
function(suite_fuzz_target name)
  cmake_parse_arguments(F "" "CORPUS;SECONDS;MAX_LEN" "SOURCES;INCLUDES;LINK;DEPENDS;ARGS" ${ARGN})
  find_program(SUITE_CLANGXX NAMES clang++ clang++-14)
  if(SUITE_CLANGXX AND NOT DEFINED SUITE_CLANG_FUZZER)
    set(probe ${CMAKE_BINARY_DIR}/fuzzer_probe.cpp)
    file(WRITE ${probe} "#include <cstdint>\n#include <cstddef>\nextern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${SUITE_CLANGXX} -fsanitize=fuzzer ${probe} -o ${CMAKE_BINARY_DIR}/fuzzer_probe
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    if(rc EQUAL 0)
      set(SUITE_CLANG_FUZZER ON CACHE INTERNAL "clang can build libFuzzer targets")
    else()
      set(SUITE_CLANG_FUZZER OFF CACHE INTERNAL "clang can build libFuzzer targets")
    endif()
  endif()
  if(NOT SUITE_CLANG_FUZZER)
    message(STATUS "${name}: no clang libFuzzer; the fuzz target is not built")
    return()
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 10)
  endif()
  if(NOT F_MAX_LEN)
    set(F_MAX_LEN 4096)
  endif()
  set(fuzzer ${CMAKE_BINARY_DIR}/tests/${name})
  set(includes)
  foreach(dir IN LISTS F_INCLUDES)
    list(APPEND includes -I${dir})
  endforeach()
  add_custom_command(OUTPUT ${fuzzer}
    COMMAND ${SUITE_CLANGXX} -std=c++20 -O1 -g -Wall -Wextra
            -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
            ${includes} ${F_SOURCES} ${F_LINK} -o ${fuzzer}
    DEPENDS ${F_SOURCES} ${F_DEPENDS}
    COMMENT "Building the fuzz target ${name} with clang" VERBATIM)
  add_custom_target(${name} ALL DEPENDS ${fuzzer})
  # A short run: the seed corpus, then F_SECONDS of mutations (new finds go to
  # a scratch corpus in the build folder).
  set(scratch ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${scratch})
  set(corpora ${scratch})
  if(F_CORPUS)
    list(APPEND corpora ${F_CORPUS})
  endif()
  add_test(NAME fuzz.${name}
    COMMAND ${fuzzer} -max_total_time=${F_SECONDS} -artifact_prefix=${CMAKE_CURRENT_BINARY_DIR}/
            -max_len=${F_MAX_LEN} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 ${F_ARGS} ${corpora})
  set_tests_properties(fuzz.${name} PROPERTIES LABELS unit TIMEOUT 180)
endfunction()
