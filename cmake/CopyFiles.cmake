# Copies the source files/ folder into the runnable folder, with the settings
# of SETTINGS (a folder of settings files) as its etc/ instead of the
# installation's examples. The settings belong to the runnable folder once
# copied and are never overwritten; all other files follow the source.
file(GLOB_RECURSE sources RELATIVE ${SOURCE} ${SOURCE}/*)
foreach(rel ${sources})
  if(rel MATCHES "^etc/")
    continue()
  endif()
  set(dst ${DEST}/${rel})
  get_filename_component(dst_dir ${dst} DIRECTORY)
  file(MAKE_DIRECTORY ${dst_dir})
  file(COPY_FILE ${SOURCE}/${rel} ${dst} ONLY_IF_DIFFERENT)
endforeach()
file(GLOB settings RELATIVE ${SETTINGS} ${SETTINGS}/*)
file(MAKE_DIRECTORY ${DEST}/etc)
foreach(rel ${settings})
  if(NOT EXISTS ${DEST}/etc/${rel})
    configure_file(${SETTINGS}/${rel} ${DEST}/etc/${rel} COPYONLY)
  endif()
endforeach()
