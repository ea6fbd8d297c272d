# contour_add_test(NAME SOURCES... LIBS... [LABELS...] [ENV...])
# Builds one test executable from its own sources, links it against the libraries it tests
# (never recompiling their sources) and registers it with CTest. A test that hangs fails after
# CONTOUR_TEST_TIMEOUT seconds instead of holding the run for CTest's default 25 minutes.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest is installed for the target: build it from Debian's sources (googletest),
    # which define the same GTest:: targets as the installed package.
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
elseif(NOT CONTOUR_FUZZ)  # the fuzz-only build has no GoogleTest tests
    find_package(GTest REQUIRED)
endif()

# Two minutes is ample for any test; the sanitizers make the longest, a million-value oracle
# comparison, take one minute alone.
if(CONTOUR_SANITIZE)
    set(CONTOUR_TEST_TIMEOUT 600)
else()
    set(CONTOUR_TEST_TIMEOUT 120)
endif()

# Environment every test runs with. Under the sanitizers, leaks that system libraries make
# are not this program's.
set(CONTOUR_TEST_ENV "")
if(CONTOUR_SANITIZE)
    list(APPEND CONTOUR_TEST_ENV "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
endif()
# Under wine: a prefix of the build's own, no display (nothing may open a window), no debug
# chatter, and no offer to install .NET or a browser engine.
if(CMAKE_CROSSCOMPILING_EMULATOR)
    list(APPEND CONTOUR_TEST_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine" "WINEDEBUG=-all"
         "WINEDLLOVERRIDES=mscoree,mshtml=" "DISPLAY=")
    # The prefix is made once, before the tests, which would otherwise race to make it.
    add_test(NAME wine_prefix COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} wineboot --init)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix
                                                ENVIRONMENT "${CONTOUR_TEST_ENV}")
endif()

function(contour_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${CONTOUR_TEST_TIMEOUT}
                                            ENVIRONMENT "${ARG_ENV};${CONTOUR_TEST_ENV}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
endfunction()
