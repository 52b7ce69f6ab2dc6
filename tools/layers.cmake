# Layers. Headers are spelled from the top of the tree ("fonts/library/format.h"), but no target
# sees the whole tree: each library exports an include root of its own in the build tree, holding
# links to just the folders (or files) it offers. A program sees its own folder and the platform;
# the pure cores see a few machine-free platform headers; only tests see the harness. Including
# another part's header fails to build, and the Layers.* tests prove it stays so.
set(OX_INCLUDE_ROOTS ${CMAKE_BINARY_DIR}/include_roots)

# ox_include_root(TARGET PATH [ONLY entry...] [EXCLUDE entry...]): TARGET exports PATH (a folder,
# relative to the top of the tree) under its own spelling. With ONLY, just the entries named;
# with EXCLUDE, every entry of the folder but those named (new files join on the next build).
# A named entry that is missing stops the configuration: a rename must not go unnoticed.
function(ox_include_root target path)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ONLY;EXCLUDE")
  set(source ${CMAKE_SOURCE_DIR}/${path})
  set(root ${OX_INCLUDE_ROOTS}/${target})
  if(NOT IS_DIRECTORY ${source})
    message(FATAL_ERROR "${target} exports ${path}, which is not a folder of the tree")
  endif()
  foreach(entry ${arg_ONLY} ${arg_EXCLUDE})
    if(NOT EXISTS ${source}/${entry})
      message(FATAL_ERROR "${target} names ${path}/${entry}, which does not exist")
    endif()
  endforeach()
  # Removing the root removes the links, never what they point at.
  file(REMOVE_RECURSE ${root})
  if(arg_ONLY OR arg_EXCLUDE)
    if(arg_ONLY)
      set(entries ${arg_ONLY})
    else()
      file(GLOB entries CONFIGURE_DEPENDS LIST_DIRECTORIES true RELATIVE ${source} ${source}/*)
      list(REMOVE_ITEM entries ${arg_EXCLUDE})
    endif()
    file(MAKE_DIRECTORY ${root}/${path})
    foreach(entry ${entries})
      file(CREATE_LINK ${source}/${entry} ${root}/${path}/${entry} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(parent ${root}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${source} ${root}/${path} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# ox_layer_tests(SEEN|UNSEEN "NAME:TARGET:HEADER" ...): for each entry, a test named Layers.NAME
# that compiles `#include "HEADER"` (syntax only) with the include roots TARGET offers its users.
# An UNSEEN header passes only when the compiler cannot find it; a SEEN one when it compiles.
function(ox_layer_tests mode)
  if(NOT OX_TESTS)
    return()
  endif()
  foreach(entry ${ARGN})
    string(REPLACE ":" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 target)
    list(GET entry 2 header)
    set(source ${CMAKE_BINARY_DIR}/layer_probes/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    set(roots "$<TARGET_PROPERTY:${target},INTERFACE_INCLUDE_DIRECTORIES>")
    add_test(NAME Layers.${name}
             COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fsyntax-only "-I$<JOIN:${roots},;-I>"
                     ${source}
             COMMAND_EXPAND_LISTS)
    if(mode STREQUAL "UNSEEN")
      string(REPLACE "." "\\." pattern "${header}")
      set_tests_properties(Layers.${name} PROPERTIES
        PASS_REGULAR_EXPRESSION "${pattern}.*(No such file|not found)")
    endif()
  endforeach()
endfunction()
