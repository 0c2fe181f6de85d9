// kzblt: writes the score bulletins from USERS.DAT in the current directory.
#include <iostream>
#include <string>
#include <vector>

#include "bulletin/run_kzblt.h"
#include "common/console_charset.h"
#include "common/file_size_signal.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  kwazzle::ConsoleStream console(std::cout, kwazzle::WantsUtf8Console());
  std::ostream out(&console);
  int code = kwazzle::RunKzblt(args, out);
  out.flush();
  return code;
}
