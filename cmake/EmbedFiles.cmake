# Builds files into a target, so the program needs no source tree when it runs.
#
#   quendar_embed_files(<target> HEADER <include name> NAMESPACE <namespace> FILES <file>...)
#
# generates, at build time, the header <include name> (found through the
# target's include path) declaring in <namespace>:
#   struct EmbeddedFile { std::string_view name; std::string_view bytes; };
#   std::span<const EmbeddedFile> embeddedFiles();       // in the order given
#   const EmbeddedFile* findEmbeddedFile(std::string_view name);  // or null
# with each file named by its file name without folders. A changed file is
# built in again on the next build.
set(QUENDAR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/embed_files.cmake)

function(quendar_embed_files target)
  cmake_parse_arguments(EMBED "" "HEADER;NAMESPACE" "FILES" ${ARGN})
  if(NOT EMBED_HEADER OR NOT EMBED_NAMESPACE OR NOT EMBED_FILES)
    message(FATAL_ERROR "quendar_embed_files: HEADER, NAMESPACE and FILES are needed")
  endif()
  set(root ${CMAKE_CURRENT_BINARY_DIR}/embedded)
  set(header ${root}/${EMBED_HEADER})
  string(REGEX REPLACE "\\.h$" ".cpp" source ${header})
  set(files "")
  foreach(file ${EMBED_FILES})
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND files ${file})
  endforeach()
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DHEADER=${header} -DSOURCE=${source} -DINCLUDE=${EMBED_HEADER}
            -DNAMESPACE=${EMBED_NAMESPACE} "-DFILES=${files_arg}" -P ${QUENDAR_EMBED_SCRIPT}
    DEPENDS ${files} ${QUENDAR_EMBED_SCRIPT}
    COMMENT "Building ${EMBED_HEADER} into ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${header} ${source})
  target_include_directories(${target} PRIVATE ${root})
endfunction()
