# Writes the header and source that quendar_embed_files() promises.
# Inputs: HEADER, SOURCE (paths to write), INCLUDE (the header's include
# name), NAMESPACE, FILES (absolute paths separated by |).
# Bytes go in as lists of characters: some compilers refuse a single string
# literal of this size.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" FILES "${FILES}")

set(header "// Generated at build time; do not edit.\n#pragma once\n\n#include <span>\n#include <string_view>\n\nnamespace ${NAMESPACE} {\n\n")
string(APPEND header "// A file built into the program, named without its folders.\nstruct EmbeddedFile {\n  std::string_view name;\n  std::string_view bytes;\n};\n\n")
string(APPEND header "// Every file built in, in the order the build names them.\nstd::span<const EmbeddedFile> embeddedFiles();\n\n")
string(APPEND header "// The file built in under that name, or null.\nconst EmbeddedFile* findEmbeddedFile(std::string_view name);\n\n}  // namespace ${NAMESPACE}\n")

set(body "// Generated at build time; do not edit.\n#include \"${INCLUDE}\"\n\n#include <array>\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n")
set(table "")
set(names "")
set(index 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  if(name IN_LIST names)
    message(FATAL_ERROR "Two embedded files are named ${name}")
  endif()
  list(APPEND names ${name})
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hexlen)
  math(EXPR size "${hexlen} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "constexpr char kFile${index}[] = {${bytes}'\\0'};\n")
  string(APPEND table "    EmbeddedFile{\"${name}\", std::string_view(kFile${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND body "\nconstexpr std::array<EmbeddedFile, ${index}> kFiles = {\n${table}};\n\n}  // namespace\n\n")
string(APPEND body "std::span<const EmbeddedFile> embeddedFiles() {\n  return kFiles;\n}\n\n")
string(APPEND body "const EmbeddedFile* findEmbeddedFile(std::string_view name) {\n  for (const EmbeddedFile& file : kFiles) {\n    if (file.name == name) return &file;\n  }\n  return nullptr;\n}\n\n}  // namespace ${NAMESPACE}\n")

file(WRITE ${HEADER} "${header}")
file(WRITE ${SOURCE} "${body}")
