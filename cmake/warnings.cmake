# SPDX-License-Identifier: Apache-2.0
# Warnings we hold our own code to; PELLORAN_WERROR (on in every preset) makes them errors.
function(pelloran_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wold-style-cast -Wcast-align -Woverloaded-virtual
                                           -Wconversion -Wsign-conversion -Wnull-dereference
                                           -Wimplicit-fallthrough)
  if(PELLORAN_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
