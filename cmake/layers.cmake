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
  target_link_libraries(${target} PUBLIC ${L_DEPS} ${L_PUBLIC_LIBS} PRIVATE ${L_PRIVATE_LIBS})
  pelloran_warnings(${target})
endfunction()
