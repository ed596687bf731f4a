# troka_embed(TARGET FUNCTION BASE_DIR [GZIP] FILES f1 f2 ... MAP abs=rel ...)
# Adds to TARGET a generated source whose FUNCTION() returns the files as EmbeddedFile entries
# (base/embedded.h). FILES are relative to BASE_DIR; MAP entries give a file outside it a name.
function(troka_embed target function base_dir)
  cmake_parse_arguments(ARG "GZIP" "" "FILES;MAP" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${function}")
  set(deps)
  foreach(f IN LISTS ARG_FILES)
    list(APPEND deps "${base_dir}/${f}")
  endforeach()
  foreach(m IN LISTS ARG_MAP)
    string(REGEX REPLACE "=.*" "" src "${m}")
    list(APPEND deps "${src}")
  endforeach()
  set(flags)
  if(ARG_GZIP)
    set(flags --gzip)
  endif()
  add_custom_command(
    OUTPUT "${out}.cc" "${out}.h"
    COMMAND troka_embed_tool "${out}" ${function} "${base_dir}" ${flags} ${ARG_FILES} ${ARG_MAP}
    DEPENDS troka_embed_tool ${deps}
    COMMENT "Embedding files for ${function}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}.cc")
  target_include_directories(${target} PUBLIC "${CMAKE_CURRENT_BINARY_DIR}")
endfunction()
