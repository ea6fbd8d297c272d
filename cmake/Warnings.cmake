# contour_warnings(TARGET [TEST_CODE])
#   The warnings a target is compiled with: -Wall -Wextra, and for the program's own code also
#   -Wconversion -Wsign-conversion, since a number narrowed on its way to a G-code word or a
#   pixel goes wrong without a sound. TEST_CODE (tests, benchmarks, fuzz targets) leaves the two
#   conversion warnings out. With CONTOUR_WARNINGS_AS_ERRORS any warning fails the build.
function(contour_warnings target)
    cmake_parse_arguments(ARG "TEST_CODE" "" "" ${ARGN})
    set(options -Wall -Wextra)
    if(NOT ARG_TEST_CODE)
        list(APPEND options -Wconversion -Wsign-conversion)
    endif()
    if(CONTOUR_WARNINGS_AS_ERRORS)
        list(APPEND options -Werror)
    endif()
    # C++ only: the Windows resource compiler takes none of them.
    target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${options}>")
endfunction()
