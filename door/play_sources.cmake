set(DOOR_PLAY_SOURCES
  command_menu.cc
  puzzle_choice.cc
  puzzle_play.cc
)
set(DOOR_PLAY_TESTS
  command_menu_test.cc
  puzzle_choice_test.cc
  puzzle_play_test.cc
  play_e2e_test.cc
)

# The help files the menu's H command shows, beside the other shipped data and installed with
# it.
foreach(help_file KWZHELP KWZHELPG)
  configure_file(${CMAKE_SOURCE_DIR}/data/${help_file}
                 ${CMAKE_BINARY_DIR}/share/kwazzle/${help_file} COPYONLY)
  install(FILES ${CMAKE_SOURCE_DIR}/data/${help_file} DESTINATION share/kwazzle)
endforeach()
