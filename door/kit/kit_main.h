// The door program's entry around the kit: the real caller line, the one place a visit ends.
#pragma once

#include <string>
#include <vector>

namespace kwazzle {

// Runs `run_door` (which calls KitStartup itself) on the standard input/output line and
// returns the exit code: KitExit's 0, KitFatalError's 99. A door that returns without KitExit
// is signed off by it; an unexpected exception is a fatal error. Output is drained and the
// terminal restored before this returns.
int KitMain(int argc, char** argv, void (*run_door)(const std::vector<std::string>& args));

}  // namespace kwazzle
