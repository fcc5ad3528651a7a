# Builds every shipped module from the folder named after its formula class,
# as listed in include/formula/shipped_modules.h (the one table of shipped
# modules), into the installation's system/formula/standard folder. Each
# module's target is "fm_<class>"; the list of targets is SHIPPED_MODULE_TARGETS,
# and the target shipped_modules stands for all of them (for other folders).
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/include/formula/shipped_modules.h _shipped_lines
     REGEX "^ *{\"[A-Za-z0-9_]+\", \"[A-Za-z0-9_]+\", ShippedKind::")
set(SHIPPED_MODULE_TARGETS "")
foreach(_line IN LISTS _shipped_lines)
  string(REGEX MATCH "{\"([A-Za-z0-9_]+)\", \"([A-Za-z0-9_]+)\"" _m "${_line}")
  set(_class ${CMAKE_MATCH_1})
  set(_file ${CMAKE_MATCH_2})
  set(_src ${CMAKE_CURRENT_SOURCE_DIR}/${_class}/${_class}.cpp)
  if(NOT EXISTS ${_src})
    message(FATAL_ERROR "shipped module ${_class}: ${_src} is missing")
  endif()
  add_formula_module(fm_${_class} SOURCES ${_src}
    OUTPUT_NAME ${_file}
    OUTPUT_DIRECTORY ${SUITE_DIR}/system/formula/standard)
  target_include_directories(fm_${_class} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shared)
  list(APPEND SHIPPED_MODULE_TARGETS fm_${_class})
endforeach()
add_custom_target(shipped_modules)
add_dependencies(shipped_modules ${SHIPPED_MODULE_TARGETS})

suite_install_tree(${CMAKE_CURRENT_SOURCE_DIR}/samples system/formula/sample)

add_library(shipped_module_driver STATIC tests/shipped/driver.cpp)
target_include_directories(shipped_module_driver PUBLIC tests/shipped)
target_link_libraries(shipped_module_driver PUBLIC formula_loader formula_host GTest::gtest)
suite_target_defaults(shipped_module_driver)
target_compile_definitions(shipped_module_driver PRIVATE SHIPPED_SUITE_DIR="${SUITE_DIR}")

suite_test(shipped_indicator_tests
  SOURCES tests/shipped/indicators_test.cpp tests/shipped/intraday_test.cpp tests/shipped/volume_macd_test.cpp
  LIBS shipped_module_driver
  DEPENDS ${SHIPPED_MODULE_TARGETS}
  LABEL unit)

find_package(SQLite3 REQUIRED)
# The generator's shipped indicator calls against the modules and run-time
# function classes they name.
suite_test(shipped_funcall_tests
  SOURCES tests/shipped/funcall_test.cpp
  LIBS shipped_module_driver formula_codegen_headers SQLite::SQLite3
  DEPENDS ${SHIPPED_MODULE_TARGETS} scriptcc_catalogue
  LABEL unit)
target_include_directories(shipped_funcall_tests PRIVATE ${PROJECT_SOURCE_DIR}/formula/runtime/tests)

suite_test(shipped_sweep_tests
  SOURCES tests/shipped/sweep_test.cpp
  LIBS shipped_module_driver
  DEPENDS ${SHIPPED_MODULE_TARGETS}
  LABEL unit)

find_package(PkgConfig REQUIRED)
pkg_check_modules(SHIPPED_JSONCPP REQUIRED IMPORTED_TARGET jsoncpp)
suite_test(shipped_formularun_tests
  SOURCES tests/shipped/formularun_test.cpp
  LIBS shipped_module_driver PkgConfig::SHIPPED_JSONCPP
  DEPENDS formularun ${SHIPPED_MODULE_TARGETS}
  LABEL integration)
target_compile_definitions(shipped_formularun_tests PRIVATE FORMULARUN_PATH="$<TARGET_FILE:formularun>"
  MA_CROSS_BARS="${CMAKE_CURRENT_SOURCE_DIR}/tests/shipped/data/ma_cross.csv")

suite_test(shipped_template_tests
  SOURCES tests/shipped/signal_templates_test.cpp tests/shipped/pattern_templates_test.cpp
          tests/shipped/pattern_templates2_test.cpp
  LIBS shipped_module_driver
  DEPENDS ${SHIPPED_MODULE_TARGETS}
  LABEL unit)

# One template built into the test itself, so its members can be read.
suite_test(shipped_template_shape_tests
  SOURCES tests/shipped/template_shape_test.cpp
  LIBS formula_module_support formula_codegen_headers formula_runtime
  LABEL unit)
target_include_directories(shipped_template_shape_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/shared)
