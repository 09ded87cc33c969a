# SPDX-License-Identifier: Apache-2.0
# pelloran_layer(<target> FOLDER <dir> SOURCES <src...> [DEPS <layers...>] [PUBLIC_LIBS <libs...>]
#                [PRIVATE_LIBS <libs...>])
# One folder's static library. Code reaches a layer's headers as "<dir>/name.h" only when it links
# that layer: each layer has an include directory of its own, holding links to its folder's
# headers and nothing else, and no other path leads to the sources. So an #include against the
# one-way grain of the layers does not compile.
function(pelloran_layer target)
  cmake_parse_arguments(L "" "FOLDER" "SOURCES;DEPS;PUBLIC_LIBS;PRIVATE_LIBS" ${ARGN})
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

  # What the layer probes and the README's table are checked against (layer_probes.cmake).
  list(GET headers 0 probe_header)
  get_filename_component(probe_header ${probe_header} NAME)
  set_property(GLOBAL APPEND PROPERTY PELLORAN_LAYERS ${target})
  set_target_properties(${target} PROPERTIES PELLORAN_FOLDER ${L_FOLDER}
                                             PELLORAN_DEPS "${L_DEPS}"
                                             PELLORAN_PROBE_HEADER ${L_FOLDER}/${probe_header})
endfunction()
