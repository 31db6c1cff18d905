# Lays out the data beside the executable in the program folder. Generated data (icons,
# instrument samples) follows its tool; what a user may have changed (Ostinade.ini, the songs in
# tunes/) is written only when it is missing.

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/make_icons.cpp)
  add_executable(make_icons tools/make_icons.cpp)
  target_link_libraries(make_icons PRIVATE ostinade_platform_common)
  add_custom_command(
    OUTPUT ${PROGRAM_DIR}/system/icons.png
    COMMAND make_icons ${PROGRAM_DIR}/system/icons.png
    DEPENDS make_icons
    COMMENT "Drawing the icon strip")
  add_custom_target(program_icons ALL DEPENDS ${PROGRAM_DIR}/system/icons.png)
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/make_instruments.cpp)
  add_executable(make_instruments tools/make_instruments.cpp)
  set(INSTRUMENT_STAMP ${CMAKE_BINARY_DIR}/instruments.stamp)
  add_custom_command(
    OUTPUT ${INSTRUMENT_STAMP}
    COMMAND make_instruments ${PROGRAM_DIR}/inst
    COMMAND ${CMAKE_COMMAND} -E touch ${INSTRUMENT_STAMP}
    DEPENDS make_instruments
    COMMENT "Synthesizing the instrument samples")
  add_custom_target(program_instruments ALL DEPENDS ${INSTRUMENT_STAMP})
endif()

if(EXISTS ${CMAKE_SOURCE_DIR}/tools/make_demo_song.cpp)
  add_executable(make_demo_song tools/make_demo_song.cpp)
  target_link_libraries(make_demo_song PRIVATE ostinade_app ostinade_platform_headless)
  # Runs at every build and writes tunes/Temp.png only when there is none.
  add_custom_target(program_demo_song ALL
    COMMAND make_demo_song --if-missing ${PROGRAM_DIR}
    DEPENDS make_demo_song
    COMMENT "Writing the demo song when the program folder has none")
endif()

add_custom_target(program_settings ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE=${CMAKE_SOURCE_DIR}/data/Ostinade.ini
          -DTARGET=${PROGRAM_DIR}/Ostinade.ini -P ${CMAKE_SOURCE_DIR}/cmake/CopyIfMissing.cmake
  COMMENT "Writing Ostinade.ini when the program folder has none")

# The screen's geometry and colours for the end-to-end helpers, from the program's own tables.
add_executable(print_screen_layout tools/print_screen_layout.cpp)
target_link_libraries(print_screen_layout PRIVATE ostinade_app ostinade_platform_headless)
