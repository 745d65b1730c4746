# Run as a script after a link: fails when FILE is LIMIT bytes or larger.
# cmake -DFILE=<path> -DLIMIT=<bytes> -P check_file_size.cmake
file(SIZE "${FILE}" size)
if(size GREATER_EQUAL LIMIT)
  message(FATAL_ERROR "${FILE} is ${size} bytes; it must stay under ${LIMIT}")
endif()
