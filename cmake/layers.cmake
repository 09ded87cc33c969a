# SPDX-License-Identifier: Apache-2.0
# pelloran_layer(<target> FOLDER <dir> SOURCES <src...> [PARTS <sub-folders...>] [DEPS <layers...>]
#                [PUBLIC_LIBS <libs...>] [PRIVATE_LIBS <libs...>])
# One folder's static library. Code reaches a layer's headers as "<dir>/name.h" only when it links
# that layer: each layer has an include directory of its own, holding links to its folder's
# headers and nothing else, and no other path leads to the sources. So an #include against the
# one-way grain of the layers does not compile.
#
# The headers at the top of the folder are the layer's face. Its PARTS, sub-folders of it, hold
# what only the layer itself uses: their headers ("<dir>/<part>/name.h") sit in an include
# directory of their own that only the layer's sources see, and that reaches no other layer. Its
# tests, benchmarks and fuzz targets reach them by linking <target>_parts.
function(pelloran_layer target)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES;PARTS;DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${target} STATIC ${L_SOURCES})

  set(stage ${PROJECT_BINARY_DIR}/layers/${target})
  file(REMOVE_RECURSE ${stage})
  file(MAKE_DIRECTORY ${stage}/${L_FOLDER})
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${L_FOLDER}/*.h)
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${stage}/${L_FOLDER}/${name} SYMBOLIC)
  endforeach()

  target_include_directories(${target} PUBLIC ${stage})
  # The layers beneath are linked PRIVATE: a static library still hands them on to the link, but
  # not their include directories, so a layer reaches only the headers of the layers it names.
  target_link_libraries(${target} PUBLIC ${L_PUBLIC_LIBS} PRIVATE ${L_DEPS} ${L_PRIVATE_LIBS})
  pelloran_warnings(${target})

  set(part_probes "")
  if(L_PARTS)
    set(parts_stage ${PROJECT_BINARY_DIR}/layers/${target}_parts)
    file(REMOVE_RECURSE ${parts_stage})
    foreach(part ${L_PARTS})
      file(MAKE_DIRECTORY ${parts_stage}/${L_FOLDER}/${part})
      file(GLOB part_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${L_FOLDER}/${part}/*.h)
      if(NOT part_headers)
        message(FATAL_ERROR "${L_FOLDER}/${part}/ holds no header")
      endif()
      foreach(header ${part_headers})
        get_filename_component(name ${header} NAME)
        file(CREATE_LINK ${header} ${parts_stage}/${L_FOLDER}/${part}/${name} SYMBOLIC)
      endforeach()
      list(GET part_headers 0 probe)
      get_filename_component(probe ${probe} NAME)
      list(APPEND part_probes ${L_FOLDER}/${part}/${probe})
    endforeach()
    target_include_directories(${target} PRIVATE ${parts_stage})
    # For the layer's tests, benchmarks and fuzz targets only: the parts' headers may include
    # those of the layers beneath and of the libraries linked PRIVATE.
    add_library(${target}_parts INTERFACE)
    target_include_directories(${target}_parts INTERFACE ${parts_stage})
    target_link_libraries(${target}_parts INTERFACE ${target} ${L_DEPS} ${L_PRIVATE_LIBS})
  endif()

  # What the layer probes and the README's table are checked against (layer_probes.cmake).
  list(GET headers 0 probe_header)
  get_filename_component(probe_header ${probe_header} NAME)
  set(face "")
  foreach(header ${headers})
    get_filename_component(name ${header} NAME)
    list(APPEND face ${L_FOLDER}/${name})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY PELLORAN_LAYERS ${target})
  set_target_properties(${target} PROPERTIES PELLORAN_FOLDER ${L_FOLDER}
                                             PELLORAN_DEPS "${L_DEPS}"
                                             PELLORAN_PROBE_HEADER ${L_FOLDER}/${probe_header}
                                             PELLORAN_FACE "${face}"
                                             PELLORAN_PART_PROBES "${part_probes}")
endfunction()
