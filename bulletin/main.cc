// kzblt: writes the score bulletins from USERS.DAT in the current directory.
#include <string>
#include <vector>

#include "bulletin/run_kzblt.h"
#include "common/console_charset.h"
#include "common/file_size_signal.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  kwazzle::ToolConsole console;
  return kwazzle::RunKzblt(args, console.out, console.err);
}
