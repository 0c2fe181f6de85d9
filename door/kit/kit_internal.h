// Helpers the kit's own files share; nothing outside door/kit/ includes this.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kwazzle {

// Sends bytes to the caller's line, as UTF-8 when Kit.Utf8Output is set. No line: dropped.
void SendToCaller(std::string_view bytes);

// Sets Kit.ExitRequested when the carrier is gone or the time limit is used up.
void CheckCallerStillOn();

// `dir`/`name` when it exists; else the entry of `dir` whose name matches `name` in any
// case (boards and sysops on Linux write names in either case); "" when there is none.
std::string FindFileAnyCase(const std::string& dir, const std::string& name);

// The kit's text macros expanded (@USER@, @FIRST@, @TIMELEFT@, @DATE@, @TIME@); other text,
// unknown macros included, stays as it is.
std::string ExpandTextMacros(std::string_view text);

// The node as the error log and the caller log show it: the node number from the door
// information ("0" in local test mode).
std::string NodeText();

// The program's preparation before any line is started: the command line, the settings and the
// door information read into Kit (which names the caller's socket, if any). Nothing is shown;
// a fault is kept for KitStartup to report. KitStartup calls it itself when nobody has.
void KitPrepare(const std::vector<std::string>& args);

// Appends one line to the caller log: six blanks and the text, cut or filled to 62 characters
// in all, then CR LF. A log that cannot be written is left alone: the caller must not see it.
void AppendCallerLog(std::string_view text);

}  // namespace kwazzle

namespace kwazzle {

// MorePrompt's answer rules, on a typed line.
std::string NormaliseMoreAnswer(std::string answer);

}  // namespace kwazzle
