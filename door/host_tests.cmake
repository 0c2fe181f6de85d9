# The door under the boards that host it: each door information file, the caller's telnet
# socket, and the door's command line, all on the real program.
set(DOOR_HOST_TESTS
  command_line_e2e_test.cc
  drop_files_e2e_test.cc
  socket_e2e_test.cc
)
