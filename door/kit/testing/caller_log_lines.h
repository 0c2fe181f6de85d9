// The caller log's lines as the tests expect them: six blanks and the text in 62 columns, and
// the date and time of the visit lines masked, since they are the wall clock's.
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace kwazzle {

inline std::string LogLineBytes(std::string_view text) {
  std::string line = "      " + std::string(text);
  line.resize(62, ' ');
  return line + "\r\n";
}

// The line a visit's start (`what` "in ") or normal end ("out") leaves, stamp masked.
inline std::string VisitLineBytes(std::string_view what, std::string_view node,
                                  std::string_view caller) {
  return LogLineBytes("MM-DD-YY HH:MM node " + std::string(node) + " " + std::string(what) + " " +
                      std::string(caller));
}

// `log` with every "dd-dd-dd dd:dd" that starts a line's text turned into "MM-DD-YY HH:MM".
inline std::string MaskVisitStamps(std::string log) {
  constexpr std::string_view kShape = "dd-dd-dd dd:dd";
  constexpr std::string_view kMask = "MM-DD-YY HH:MM";
  for (std::size_t at = 0; at + 6 + kShape.size() <= log.size();) {
    bool stamp = true;
    for (std::size_t i = 0; i < kShape.size() && stamp; ++i) {
      const unsigned char c = static_cast<unsigned char>(log[at + 6 + i]);
      stamp = kShape[i] == 'd' ? std::isdigit(c) != 0 : c == kShape[i];
    }
    if (stamp) log.replace(at + 6, kShape.size(), kMask);
    const std::size_t end = log.find("\r\n", at);
    if (end == std::string::npos) break;
    at = end + 2;
  }
  return log;
}

}  // namespace kwazzle
