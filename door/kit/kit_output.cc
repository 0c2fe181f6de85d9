// Output to the caller: lines, colour codes, the screen clear.
#include "common/cp437.h"
#include "door/kit/kit.h"
#include "door/kit/kit_internal.h"

namespace kwazzle {

namespace {

// Larger than any screen the door draws (80 by 25, colour codes and UTF-8 included), so one
// screen update is one write; a longer listing goes out in pieces of this size.
constexpr std::size_t kOutputBufferSize = 16384;
// A hang-up is seen within this much of the line's clock while the door sends without reading.
constexpr auto kCarrierCheckInterval = std::chrono::milliseconds(100);

}  // namespace

void SendToCaller(std::string_view bytes) {
  if (Kit.line == nullptr || bytes.empty()) return;
  if (Kit.Utf8Output) {
    Kit.PendingOutput += Cp437ToUtf8(bytes);
  } else {
    Kit.PendingOutput += bytes;
  }
  if (Kit.PendingOutput.size() >= kOutputBufferSize) FlushToCaller();
}

void FlushToCaller() {
  if (Kit.line == nullptr || Kit.PendingOutput.empty()) return;
  Kit.line->Send(Kit.PendingOutput);
  Kit.PendingOutput.clear();
}

void SendKitLine(std::string_view text) { SendToCaller("\r\n" + std::string(text) + "\r\n"); }

void EndVisitBecause(std::string_view why) {
  if (!Kit.ExitRequested) SendKitLine(why);
  Kit.ExitRequested = true;
}

void CheckCallerStillOn() {
  if (Kit.line == nullptr) {
    Kit.ExitRequested = true;
    return;
  }
  const KitClock::time_point now = Kit.line->Now();
  if (Kit.CarrierCheckedAt == KitClock::time_point{} ||
      now - Kit.CarrierCheckedAt >= kCarrierCheckInterval) {
    // Everything sent before the check belongs to the line as it was then.
    FlushToCaller();
    Kit.CarrierCheckedAt = now;
    if (Kit.line->HungUp()) {
      Kit.ExitRequested = true;
      return;
    }
  }
  if (Kit.Started && MinutesLeft() <= 0) EndVisitBecause(kTimeUsedUpText);
}

void NewLine() {
  CheckCallerStillOn();
  SendToCaller("\r\n");
  ++Kit.LinesSincePause;
}

void Display(std::string_view text) { SendToCaller(text); }

void DisplayLine(std::string_view text) {
  Display(text);
  NewLine();
}

// BBS terminals home the cursor on a screen clear; ordinary Linux terminals (the ones that want
// UTF-8) leave it where it was, so for them the home position is sent as well.
void ClearScreen() { SendToCaller(Kit.Utf8Output ? "\x1b[2J\x1b[H" : "\x1b[2J"); }

std::string ColorCode(Color color) {
  if (!Kit.ColorCapable) return "";
  const char* code = "0";
  switch (color) {
    case Color::kRed:
      code = "1;31";
      break;
    case Color::kGreen:
      code = "1;32";
      break;
    case Color::kYellow:
      code = "1;33";
      break;
    case Color::kBlue:
      code = "1;34";
      break;
    case Color::kMagenta:
      code = "1;35";
      break;
    case Color::kCyan:
      code = "1;36";
      break;
    case Color::kWhite:
      code = "1;37";
      break;
    case Color::kGray:
      code = "0";
      break;
  }
  return std::string("\x1b[") + code + "m";
}

void DefaultColor() {
  if (Kit.ColorCapable) SendToCaller("\x1b[0m");
}

}  // namespace kwazzle
