# How the tests' own sources are compiled: for a quick build, not for quick
# code. They spend their time waiting on programs, pipes and clocks, not
# computing, and most of a test source's compile time went to optimising and
# to parsing GoogleTest's header again for every file. The code under test
# (src/) keeps the tree's own flags: the tests link the libraries the
# programs are made of.
#
# horalink_test_pch (tests/CMakeLists.txt) parses GoogleTest's header and
# the standard headers the tests share once per build tree; every target
# given to horalink_test_code reuses that precompiled header. GCC uses a
# precompiled header only for a compilation with the same options, so all
# of them, the header's own target included, take the same ones.
set(HORALINK_TEST_CODE_OPTIONS -O0)
set(HORALINK_TEST_PCH_HEADERS
    <gtest/gtest.h> <algorithm> <chrono> <cstdint> <functional> <map> <memory> <optional> <string> <thread> <vector>)

function(horalink_test_code target)
  target_compile_options(${target} PRIVATE ${HORALINK_TEST_CODE_OPTIONS})
  target_precompile_headers(${target} REUSE_FROM horalink_test_pch)
endfunction()
