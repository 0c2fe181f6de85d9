// The door program's entry around the kit: the real caller line, the one place a visit ends.
#pragma once

#include <string>
#include <vector>

namespace kwazzle {

// The door program's whole run: answers --help, --version (exit 0) and a wrong option (exit 2)
// touching nothing; otherwise reads the door information (KitPrepare), picks the caller line
// it names (the caller's telnet socket, or standard input and output), runs `run_door` (which
// calls KitStartup itself) and returns the exit code: KitExit's 0, KitFatalError's 99. A door
// that returns without KitExit is signed off by it; an unexpected exception is a fatal error.
// Output is drained (with the exit pause on a terminal) and the terminal restored before this
// returns.
int KitMain(int argc, char** argv, void (*run_door)(const std::vector<std::string>& args));

}  // namespace kwazzle
