set(DOOR_PLAY_SOURCES
  command_menu.cc
)
set(DOOR_PLAY_TESTS
)
