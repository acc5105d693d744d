# An installation: `cmake --install <build> --prefix <folder>` puts the
# program in the folder with files/ beside it: the pay slip template, the
# fonts set-up, the emblem and the settings examples. No demo database and no
# demo settings: those belong to the runnable demo folder of the build.
install(TARGETS quendar_salary RUNTIME DESTINATION .)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/files/ DESTINATION files
        PATTERN etc EXCLUDE)
# The settings belong to the installation once there: installing again over
# it keeps them.
install(CODE "set(QUENDAR_SETTINGS_SOURCE \"${PROJECT_SOURCE_DIR}/files/etc\")")
install(SCRIPT ${CMAKE_CURRENT_LIST_DIR}/InstallSettings.cmake)
