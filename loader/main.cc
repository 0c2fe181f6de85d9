// kzadd: loads phrases from a text file into WORDS.DAT in the current directory.
#include <string>
#include <vector>

#include "common/console_charset.h"
#include "common/file_size_signal.h"
#include "loader/run_kzadd.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  kwazzle::ToolConsole console;
  return kwazzle::RunKzadd(args, console.out, console.err);
}
