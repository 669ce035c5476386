# The suite's one version number is the project's (top-level CMakeLists.txt). Everything that
# shows a version takes it from there: the programs' version records, `varnex --version` and the
# packages, whose script reads the NSIS definitions written here.

set(VARNEX_COMPANY "Varnex")
set(VARNEX_PRODUCT "Varnex Flash")
# Windows wants four numbers; the project has three.
set(VARNEX_VERSION_COMMAS
    "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")

configure_file(${CMAKE_CURRENT_LIST_DIR}/suite_version.h.in
               ${PROJECT_BINARY_DIR}/generated/suite_version.h @ONLY)
if(WIN32)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/suite.nsh.in ${PROJECT_BINARY_DIR}/suite.nsh @ONLY)
endif()

# varnex_version_resource(TARGET FILE name DESCRIPTION text [PRODUCT name] [ENGLISH]): adds a
# version record to a Windows program. FILE is the program's file name; the record is Chinese
# (simplified, code page 936) unless ENGLISH is given.
function(varnex_version_resource target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ENGLISH" "FILE;DESCRIPTION;PRODUCT" "")
  if(NOT arg_PRODUCT)
    set(arg_PRODUCT "${VARNEX_PRODUCT}")
  endif()
  if(arg_ENGLISH)
    set(version_block 040904B0)
    set(version_language 0x0409)
  else()
    set(version_block 080404B0)
    set(version_language 0x0804)
  endif()
  get_filename_component(internal_name "${arg_FILE}" NAME_WE)
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/version.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
