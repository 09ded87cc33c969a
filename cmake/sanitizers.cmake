# SPDX-License-Identifier: Apache-2.0
# Sanitizers apply to everything we build, so that tests and the code under test agree.
if(PELLORAN_SANITIZE)
  add_compile_options(-fsanitize=${PELLORAN_SANITIZE} -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=${PELLORAN_SANITIZE})
  if(PELLORAN_SANITIZE MATCHES "undefined")
    add_compile_options(-fno-sanitize-recover=undefined)
  endif()
endif()
