# SPDX-License-Identifier: Apache-2.0
# pelloran_layer_probes(): tests that the layers reach exactly the headers their DEPS name, and
# that the README's table of layers says the same. Call once, after every layer is defined.
#
# For each ordered pair of layers (L, M), a translation unit that includes a header of M is
# compiled with the include path that L's own sources get:
#   - M among L's DEPS: it must compile (-fsyntax-only);
#   - otherwise it must fail, and fail because M's header is not found.
# For a layer M with parts, a header of each part is compiled so too: for M itself it must
# compile, for every other layer it must fail for want of the header. And each header of M's face
# must compile with M's own interface include path, as the layers above see it: a face header that
# included a part's, or a header of a layer beneath, would not build there.
# The map of layers is written to layers/map.txt, one "folder: folders it may use" line per layer,
# and the README's table is compared with it.

# pelloran_layer_probe(<test> <target> <property> <header>): compiles "#include <header>" with the
# target's include directories of <property> (INCLUDE_DIRECTORIES: what its own sources see;
# INTERFACE_INCLUDE_DIRECTORIES: what a layer that links it sees) and its definitions.
function(pelloran_layer_probe test target property header)
  string(MAKE_C_IDENTIFIER "${test}" name)
  set(source ${PROJECT_BINARY_DIR}/layers/probes/${name}.cpp)
  file(WRITE ${source} "#include \"${header}\"\n")
  set(includes "$<TARGET_PROPERTY:${target},${property}>")
  set(definitions "$<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>")
  add_test(NAME ${test}
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fPIC -fsyntax-only
            "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
            "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>"
            ${source}
    COMMAND_EXPAND_LISTS)
endfunction()

# The probe that the sources of <layer> (its folder <folder>) reach <header> of <what> when
# <allowed> is true, and that they fail for want of it, and for no other reason, when it is false.
function(pelloran_layer_reach folder layer what header allowed)
  if(allowed)
    pelloran_layer_probe("layers/${folder}/may_use/${what}" ${layer} INCLUDE_DIRECTORIES ${header})
    return()
  endif()
  set(test "layers/${folder}/may_not_use/${what}")
  pelloran_layer_probe(${test} ${layer} INCLUDE_DIRECTORIES ${header})
  string(REGEX REPLACE "([.+])" "\\\\\\1" header_pattern "${header}")
  set_tests_properties(${test} PROPERTIES
    PASS_REGULAR_EXPRESSION "${header_pattern}: No such file or directory")
endfunction()

function(pelloran_layer_probes)
  get_property(layers GLOBAL PROPERTY PELLORAN_LAYERS)
  set(probes ${PROJECT_BINARY_DIR}/layers/probes)
  file(MAKE_DIRECTORY ${probes})
  set(map "")
  foreach(layer ${layers})
    get_target_property(folder ${layer} PELLORAN_FOLDER)
    get_target_property(deps ${layer} PELLORAN_DEPS)
    set(uses "")
    foreach(dep ${deps})
      get_target_property(dep_folder ${dep} PELLORAN_FOLDER)
      list(APPEND uses ${dep_folder})
    endforeach()
    list(SORT uses)
    list(JOIN uses " " uses)
    string(APPEND map "${folder}: ${uses}\n")

    foreach(other ${layers})
      get_target_property(other_folder ${other} PELLORAN_FOLDER)
      get_target_property(part_probes ${other} PELLORAN_PART_PROBES)
      foreach(header ${part_probes})
        get_filename_component(part ${header} DIRECTORY)
        string(COMPARE EQUAL "${other}" "${layer}" own)
        pelloran_layer_reach(${folder} ${layer} ${part} ${header} ${own})
      endforeach()
      if(other STREQUAL layer)
        continue()
      endif()
      get_target_property(header ${other} PELLORAN_PROBE_HEADER)
      list(FIND deps ${other} at)
      if(at EQUAL -1)
        set(allowed FALSE)
      else()
        set(allowed TRUE)
      endif()
      pelloran_layer_reach(${folder} ${layer} ${other_folder} ${header} ${allowed})
    endforeach()

    get_target_property(part_probes ${layer} PELLORAN_PART_PROBES)
    if(part_probes)
      get_target_property(face ${layer} PELLORAN_FACE)
      foreach(header ${face})
        get_filename_component(name ${header} NAME)
        pelloran_layer_probe("layers/${folder}/face/${name}" ${layer}
                             INTERFACE_INCLUDE_DIRECTORIES ${header})
      endforeach()
    endif()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers/map.txt "${map}")
  add_test(NAME layers/readme_table
    COMMAND ${CMAKE_COMMAND} -DMAP=${PROJECT_BINARY_DIR}/layers/map.txt
            -DREADME=${PROJECT_SOURCE_DIR}/README.md -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_table.cmake)
endfunction()
