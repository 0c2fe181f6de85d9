// kzsysop: the user-file manager for USERS.DAT in the current directory.
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "common/console_charset.h"
#include "common/file_size_signal.h"
#include "sysop/key_reader.h"
#include "sysop/run_kzsysop.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  kwazzle::ToolConsole console;
  kwazzle::KeyReader read_key = isatty(STDIN_FILENO) ? kwazzle::TerminalKeyReader(STDIN_FILENO)
                                                     : kwazzle::StreamKeyReader(std::cin);
  return kwazzle::RunKzsysop(args, std::cin, console.out, console.err, read_key);
}
