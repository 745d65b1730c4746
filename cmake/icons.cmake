# Pictures are drawn as SVG and rendered at build time: one text file per
# picture, rendered at each size with rsvg-convert and packed with icotool.
find_program(RSVG_CONVERT rsvg-convert)
find_program(ICOTOOL icotool)

# horalink_icon(<output.ico> SVG <file.svg> SIZES <n>...
#               [SMALL_SVG <file.svg> SMALL_SIZES <n>...])
# Writes <output.ico> (relative to the current binary folder) holding the
# drawing at every size; sizes of 256 are stored as PNG. A simpler drawing
# for the small sizes, where fine detail would blur, can be given apart.
function(horalink_icon output)
  cmake_parse_arguments(ICON "" "SVG;SMALL_SVG" "SIZES;SMALL_SIZES" ${ARGN})
  if(NOT RSVG_CONVERT OR NOT ICOTOOL)
    message(FATAL_ERROR "rsvg-convert (librsvg2-bin) and icotool (icoutils) are needed to build the icons")
  endif()
  get_filename_component(ico ${output} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_BINARY_DIR})
  get_filename_component(stem ${output} NAME_WE)
  set(work ${CMAKE_CURRENT_BINARY_DIR}/icon-${stem})
  set(commands COMMAND ${CMAKE_COMMAND} -E make_directory ${work})
  set(pngs)
  set(depends)
  foreach(kind "" SMALL_)
    set(svg ${ICON_${kind}SVG})
    if(NOT svg)
      continue()
    endif()
    get_filename_component(svg ${svg} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND depends ${svg})
    foreach(size ${ICON_${kind}SIZES})
      set(png ${work}/${size}.png)
      list(APPEND commands COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${svg})
      if(size GREATER_EQUAL 256)
        list(APPEND pngs -r ${png})
      else()
        list(APPEND pngs ${png})
      endif()
    endforeach()
  endforeach()
  add_custom_command(OUTPUT ${ico} ${commands} COMMAND ${ICOTOOL} -c -o ${ico} ${pngs}
                     DEPENDS ${depends} COMMENT "Rendering ${output}" VERBATIM)
endfunction()
