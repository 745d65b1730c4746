# horalink_size_limit(<target> <bytes>): the program ships as one small file;
# its size is checked at every link and the build fails beyond the limit.
function(horalink_size_limit target limit)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DFILE=$<TARGET_FILE:${target}> -DLIMIT=${limit} -P ${CMAKE_SOURCE_DIR}/cmake/check_file_size.cmake
    VERBATIM)
endfunction()
