# orlenz_include_root(<target> <folder>...): the target's code and the code that links it include
# the headers of src/<folder> as "<folder>/name.h" from an include root of the build tree that
# holds that folder alone (a link to it). A target sees the headers of the folders it links and of
# no others, so that an include of a layer it does not link fails to build.
function(orlenz_include_root target)
    set(root ${PROJECT_BINARY_DIR}/include-roots/${target})
    file(MAKE_DIRECTORY ${root})
    foreach(folder IN LISTS ARGN)
        file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${folder} ${root}/${folder} SYMBOLIC)
    endforeach()
    target_include_directories(${target} PUBLIC ${root})
endfunction()
