# Application code sees the web layer's public API only: no file of the
# application folders includes the layer's internals or its HTTP server.
# Input: ROOT (the project folder).
set(offenders "")
foreach(folder session signin workspace payslip host)
  file(GLOB_RECURSE files "${ROOT}/${folder}/*.h" "${ROOT}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "#include \"web/(internal|http)/")
    if(lines)
      file(RELATIVE_PATH name ${ROOT} ${file})
      list(APPEND offenders "${name}: ${lines}")
    endif()
  endforeach()
endforeach()
if(offenders)
  string(REPLACE ";" "\n" offenders "${offenders}")
  message(FATAL_ERROR "application code includes web internals:\n${offenders}")
endif()
