# contour_host_headers(<target> <header> <folder>)
# Makes a header-only library of the build machine available to <target> as a system include:
# <header> is found under an include root, and a cross build copies only <folder> of that root
# into the build tree, so that no other header of the build machine is found with it.
#
#   contour_host_headers(cli CLI/CLI.hpp CLI)   ->  #include <CLI/CLI.hpp> in cli's sources
function(contour_host_headers target header folder)
    string(MAKE_C_IDENTIFIER "${header}" key)
    find_path(CONTOUR_HEADERS_${key} ${header} REQUIRED NO_CMAKE_FIND_ROOT_PATH)
    set(root ${CONTOUR_HEADERS_${key}})
    if(CMAKE_CROSSCOMPILING)
        file(COPY ${root}/${folder} DESTINATION ${CMAKE_BINARY_DIR}/host_headers)
        set(root ${CMAKE_BINARY_DIR}/host_headers)
    endif()
    target_include_directories(${target} SYSTEM PRIVATE ${root})
endfunction()
