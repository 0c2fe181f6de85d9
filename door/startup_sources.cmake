set(DOOR_STARTUP_SOURCES
  banner.cc
  data_files.cc
  door_state.cc
  run_door.cc
  show_player_name.cc
)
# door_test_support.cc: helpers every door test may use (board files, screens, the door as a
# process).
set(DOOR_STARTUP_TESTS
  door_test_support.cc
  banner_test.cc
  run_door_e2e_test.cc
  run_door_test.cc
  data_files_test.cc
)
