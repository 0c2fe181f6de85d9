#include "testing/full_disk.h"

#include "testing/temp_dir.h"

namespace kwazzle::testing {

namespace {
constexpr const char* kShell = "/bin/sh";
}

bool CanRunOnFullDisk() { return PathExists(kShell); }

ProcessResult RunOnFullDisk(const ProcessRun& run) {
  ProcessRun limited = run;
  limited.program = kShell;
  limited.args = {"-c", "trap '' XFSZ; ulimit -f 0 && exec \"$0\" \"$@\"", run.program};
  limited.args.insert(limited.args.end(), run.args.begin(), run.args.end());
  return RunProcess(limited);
}

}  // namespace kwazzle::testing
