// kzserve's log: connections, sign-ins, door starts and ends, refusals and faults, one line
// each with the date and time, to standard error or a file. Passwords never reach it.
#pragma once

#include <string>
#include <string_view>

namespace kwazzle {

// Log to `path` (appended to; created readable by its owner and group) instead of standard
// error. False, with `error`, when it cannot be opened.
bool OpenServerLog(const std::string& path, std::string& error);
// The descriptor the log goes to (standard error unless a file was opened).
int ServerLogFd();
// One line, written in one piece so that the lines of several callers' processes never mix.
void ServerLog(std::string_view text);

}  // namespace kwazzle
