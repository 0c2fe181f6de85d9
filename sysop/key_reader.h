// The single key press that the list's pauses wait for.
#pragma once

#include <functional>
#include <istream>

namespace kwazzle {

// Waits for one key; false when standard input has ended.
using KeyReader = std::function<bool()>;

// One byte of `in`: the pause when standard input is a file or a pipe.
KeyReader StreamKeyReader(std::istream& in);

// One key on the terminal `fd`, unechoed and without waiting for Enter. The terminal's mode
// is switched for the wait only and put back afterwards, also when a signal ends or stops the
// program meanwhile. `fd` must have no input buffered above it: line answers from a terminal
// come one line per read, so after a line has been taken nothing is left over.
KeyReader TerminalKeyReader(int fd);

}  // namespace kwazzle
