# SPDX-License-Identifier: Apache-2.0
# pelloran_layer_probes(): tests that the layers reach exactly the headers their DEPS name, and
# that the README's table of layers says the same. Call once, after every layer is defined.
#
# For each ordered pair of layers (L, M), a translation unit that includes a header of M is
# compiled with the include path that L's own sources get:
#   - M among L's DEPS: it must compile (-fsyntax-only);
#   - otherwise it must fail, and fail because M's header is not found.
# The map of layers is written to layers/map.txt, one "folder: folders it may use" line per layer,
# and the README's table is compared with it.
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

    set(includes "$<TARGET_PROPERTY:${layer},INCLUDE_DIRECTORIES>")
    set(definitions "$<TARGET_PROPERTY:${layer},COMPILE_DEFINITIONS>")
    foreach(other ${layers})
      if(other STREQUAL layer)
        continue()
      endif()
      get_target_property(header ${other} PELLORAN_PROBE_HEADER)
      get_target_property(other_folder ${other} PELLORAN_FOLDER)
      string(MAKE_C_IDENTIFIER "${folder}__${other_folder}" name)
      file(WRITE ${probes}/${name}.cpp "#include \"${header}\"\n")
      list(FIND deps ${other} allowed)
      if(allowed GREATER -1)
        set(test_name "layers/${folder}/may_use/${other_folder}")
      else()
        set(test_name "layers/${folder}/may_not_use/${other_folder}")
      endif()
      add_test(NAME ${test_name}
        COMMAND ${CMAKE_CXX_COMPILER} -std=c++20 -fPIC -fsyntax-only
                "$<$<BOOL:${includes}>:-I$<JOIN:${includes},;-I>>"
                "$<$<BOOL:${definitions}>:-D$<JOIN:${definitions},;-D>>"
                ${probes}/${name}.cpp
        COMMAND_EXPAND_LISTS)
      if(allowed EQUAL -1)
        string(REGEX REPLACE "([.+])" "\\\\\\1" header_pattern "${header}")
        set_tests_properties(${test_name} PROPERTIES
          PASS_REGULAR_EXPRESSION "${header_pattern}: No such file or directory")
      endif()
    endforeach()
  endforeach()
  file(WRITE ${PROJECT_BINARY_DIR}/layers/map.txt "${map}")
  add_test(NAME layers/readme_table
    COMMAND ${CMAKE_COMMAND} -DMAP=${PROJECT_BINARY_DIR}/layers/map.txt
            -DREADME=${PROJECT_SOURCE_DIR}/README.md -P ${PROJECT_SOURCE_DIR}/cmake/check_layer_table.cmake)
endfunction()
