// Helpers the kit's own files share; nothing outside door/kit/ includes this.
#pragma once

#include <string>
#include <string_view>

namespace kwazzle {

// Sends bytes to the caller's line, as UTF-8 when Kit.Utf8Output is set. No line: dropped.
// The bytes wait in Kit.PendingOutput until FlushToCaller (or a full buffer) sends them.
void SendToCaller(std::string_view bytes);

// Hands everything still pending to the line in one write. Called before every wait for a
// key and at every end of the visit, so a prompt is on the caller's screen while the door
// waits and nothing is left behind.
void FlushToCaller();

// Sets Kit.ExitRequested when the time limit is used up or the carrier is gone. The carrier
// is asked at most every kCarrierCheckInterval of the line's clock (a key read counts as
// asking), so a line end costs no system call; pending output goes out before it is asked.
void CheckCallerStillOn();

// `dir`/`name` when it exists; else the entry of `dir` whose name matches `name` in any
// case (boards and sysops on Linux write names in either case); "" when there is none.
std::string FindFileAnyCase(const std::string& dir, const std::string& name);

// The kit's text macros expanded (@USER@, @FIRST@, @TIMELEFT@, @DATE@, @TIME@); other text,
// unknown macros included, stays as it is.
std::string ExpandTextMacros(std::string_view text);

// Appends one line to the caller log: six blanks and the text, cut or filled to 62 characters
// in all, then CR LF. A log that cannot be written is left alone: the caller must not see it.
void AppendCallerLog(std::string_view text);

}  // namespace kwazzle

namespace kwazzle {

// MorePrompt's answer rules, on a typed line.
std::string NormaliseMoreAnswer(std::string answer);

}  // namespace kwazzle
