# horalink_version_resource(<target> DESCRIPTION <text> [ORIGINAL_FILENAME])
# gives a program's executable its version information: the project's
# version as file and product version, the product's name, the maker's
# company and notice, the description given, and the executable's name
# (<target>.exe) as internal name and, with ORIGINAL_FILENAME, as original
# file name too (left empty otherwise). Russian, code page 1251.
set(HORALINK_VERSION_RC_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

function(horalink_version_resource target)
  cmake_parse_arguments(RC "ORIGINAL_FILENAME" "DESCRIPTION" "" ${ARGN})
  if(NOT RC_DESCRIPTION)
    message(FATAL_ERROR "horalink_version_resource(${target}): DESCRIPTION is required")
  endif()
  # Four numbers, the ones project() leaves out 0.
  set(numbers)
  foreach(part MAJOR MINOR PATCH TWEAK)
    if("${PROJECT_VERSION_${part}}" STREQUAL "")
      list(APPEND numbers 0)
    else()
      list(APPEND numbers ${PROJECT_VERSION_${part}})
    endif()
  endforeach()
  list(JOIN numbers "," RC_VERSION_NUMBERS)
  list(JOIN numbers "." RC_VERSION_TEXT)
  # A double quote is doubled inside a resource string.
  set(RC_FILE_NAME "${target}.exe")
  set(RC_ORIGINAL_NAME "")
  if(RC_ORIGINAL_FILENAME)
    set(RC_ORIGINAL_NAME "${RC_FILE_NAME}")
  endif()
  string(REPLACE "\"" "\"\"" RC_DESCRIPTION "${RC_DESCRIPTION}")
  string(REPLACE "\"" "\"\"" RC_PRODUCT "${HORALINK_PRODUCT_NAME}")
  string(REPLACE "\"" "\"\"" RC_COMPANY "${HORALINK_MAKER_COMPANY}")
  string(REPLACE "\"" "\"\"" RC_NOTICE "${HORALINK_MAKER_NOTICE_LINE1} ${HORALINK_MAKER_NOTICE_LINE2}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${HORALINK_VERSION_RC_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
