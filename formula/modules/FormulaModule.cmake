# add_formula_module(<name> SOURCES ... [LIBS ...] [OUTPUT_DIRECTORY dir] [OUTPUT_NAME name])
#
# Builds a formula module: a lib-less shared object "<name>.so" (or
# OUTPUT_NAME) holding one formula class and its own static copy of the
# run-time, with hidden visibility and a version script that exports only
# the module functions.
set(FORMULA_MODULE_VERSION_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/formula_module.map
    CACHE INTERNAL "export list of formula modules")

function(add_formula_module name)
  cmake_parse_arguments(M "" "OUTPUT_DIRECTORY;OUTPUT_NAME" "SOURCES;LIBS" ${ARGN})
  add_library(${name} MODULE ${M_SOURCES})
  suite_target_defaults(${name})
  target_link_libraries(${name} PRIVATE formula_module_support formula_codegen_headers formula_runtime ${M_LIBS})
  set_target_properties(${name} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    LINK_DEPENDS ${FORMULA_MODULE_VERSION_SCRIPT})
  target_link_options(${name} PRIVATE
    "LINKER:--version-script=${FORMULA_MODULE_VERSION_SCRIPT}"
    "LINKER:-Bsymbolic")
  if(M_OUTPUT_DIRECTORY)
    set_target_properties(${name} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${M_OUTPUT_DIRECTORY})
  endif()
  if(M_OUTPUT_NAME)
    set_target_properties(${name} PROPERTIES OUTPUT_NAME ${M_OUTPUT_NAME})
  endif()
  suite_install_built(${name})
endfunction()
