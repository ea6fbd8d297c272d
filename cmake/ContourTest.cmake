# How tests are built and registered; included only when BUILD_TESTING is on.
#
# contour_add_test(NAME SOURCES... LIBS... [LABELS...] [ENV...] [LONG])
#   One test executable from its own sources, linked against the libraries it tests (never
#   recompiling their sources) and the test support, registered with CTest. LONG: a comparison
#   on a million values, with a longer time limit.
# contour_add_script_test(NAME SCRIPT file [ARGS...] [LABELS...] [ENV...] [TIMEOUT seconds]
#                         [SKIPPABLE])
#   A bash script as a test: an end-to-end run, a check of a built artifact, or a test program
#   run under one of the fault wrappers below. SKIPPABLE: exit code 77 means skipped, as the
#   wrappers exit where they cannot make their fault.
#
# Every test has a time limit, so that one that hangs fails instead of holding the run for
# CTest's default 25 minutes.
if(CMAKE_CROSSCOMPILING)
    # No GoogleTest is installed for the target: build it from Debian's sources (googletest),
    # which define the same GTest:: targets as the installed package.
    set(BUILD_GMOCK OFF)
    set(INSTALL_GTEST OFF)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
elseif(NOT CONTOUR_FUZZ)  # the fuzz-only build has no GoogleTest tests
    find_package(GTest REQUIRED)
endif()

# Helpers that exist only for tests, included as "testing/…" so that no test header can be
# mistaken for one of the program's.
add_library(test_support INTERFACE)
add_library(contour::test_support ALIAS test_support)
target_include_directories(test_support INTERFACE ${PROJECT_SOURCE_DIR}/tests/support)

# The fault wrappers: a test program run in a mount namespace of its own (to fill a small
# tmpfs) or as an unprivileged user (to meet a read-only folder).
set(CONTOUR_WITH_PRIVATE_MOUNTS ${PROJECT_SOURCE_DIR}/tests/support/with_private_mounts.sh)
set(CONTOUR_AS_UNPRIVILEGED ${PROJECT_SOURCE_DIR}/tests/support/as_unprivileged.sh)

# Two minutes is ample for any test but the comparisons on a million values and the runs of the
# controller's own programs (LONG), which get five; the sanitizers make everything about five times slower. Under wine on a busy machine a
# comparison has taken close to two minutes.
if(CONTOUR_SANITIZE)
    set(CONTOUR_TEST_TIMEOUT 600)
    set(CONTOUR_LONG_TEST_TIMEOUT 1500)
else()
    set(CONTOUR_TEST_TIMEOUT 120)
    set(CONTOUR_LONG_TEST_TIMEOUT 300)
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
    # The prefix and its server are made once, before the tests, which would otherwise race to
    # make them, and the server is ended after them.
    set(wine_prefix ${PROJECT_SOURCE_DIR}/tests/support/wine_prefix.sh)
    add_test(NAME wine_prefix COMMAND ${wine_prefix} start ${CMAKE_CROSSCOMPILING_EMULATOR})
    add_test(NAME wine_server_stop COMMAND ${wine_prefix} stop)
    set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
    set_tests_properties(wine_server_stop PROPERTIES FIXTURES_CLEANUP wine_prefix)
    set_tests_properties(wine_prefix wine_server_stop PROPERTIES
                         TIMEOUT ${CONTOUR_TEST_TIMEOUT} ENVIRONMENT "${CONTOUR_TEST_ENV}")
endif()

# What every test shares: labels, time limit, environment, and under wine its prefix.
function(contour_register_test name labels timeout env)
    set_tests_properties(${name} PROPERTIES LABELS "${labels}" TIMEOUT ${timeout}
                                            ENVIRONMENT "${env};${CONTOUR_TEST_ENV}")
    if(CMAKE_CROSSCOMPILING_EMULATOR)
        set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_prefix)
    endif()
endfunction()

function(contour_add_test name)
    cmake_parse_arguments(ARG "LONG" "" "SOURCES;LIBS;LABELS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    contour_warnings(${name} TEST_CODE)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} contour::test_support)
    add_test(NAME ${name} COMMAND ${name})
    set(timeout ${CONTOUR_TEST_TIMEOUT})
    if(ARG_LONG)
        set(timeout ${CONTOUR_LONG_TEST_TIMEOUT})
    endif()
    contour_register_test(${name} "${ARG_LABELS}" ${timeout} "${ARG_ENV}")
endfunction()

function(contour_add_script_test name)
    cmake_parse_arguments(ARG "SKIPPABLE" "SCRIPT;TIMEOUT" "ARGS;LABELS;ENV" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${CONTOUR_TEST_TIMEOUT})
    endif()
    add_test(NAME ${name} COMMAND bash ${ARG_SCRIPT} ${ARG_ARGS})
    if(ARG_SKIPPABLE)
        set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
    endif()
    contour_register_test(${name} "${ARG_LABELS}" ${ARG_TIMEOUT} "${ARG_ENV}")
endfunction()
