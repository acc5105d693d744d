# Copies the source files/ folder into the runnable folder. The settings under
# etc/ belong to the installation once copied and are never overwritten; all
# other files follow the source.
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(rel ${sources})
  set(dst ${DEST}/${rel})
  get_filename_component(dst_dir ${dst} DIRECTORY)
  file(MAKE_DIRECTORY ${dst_dir})
  if(rel MATCHES "^etc/")
    if(NOT EXISTS ${dst})
      configure_file(${SOURCE}/${rel} ${dst} COPYONLY)
    endif()
  else()
    file(COPY_FILE ${SOURCE}/${rel} ${dst} ONLY_IF_DIFFERENT)
  endif()
endforeach()
