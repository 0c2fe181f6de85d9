// The door's main loop: the command list, the minutes prompt, a puzzle number or a command.
#include "door/command_menu.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/number_text.h"
#include "door/door_state.h"
#include "door/kit/kit.h"
#include "door/puzzle_choice.h"
#include "door/run_door.h"
#include "door/views.h"

namespace kwazzle {
namespace {

// The answer as a puzzle number: leading blanks skipped, then a sign and decimal digits or a
// dollar sign and hexadecimal digits, nothing after. An empty answer is no number.
std::optional<std::int16_t> PuzzleNumberOf(std::string_view answer) {
  const std::size_t start = answer.find_first_not_of(' ');
  if (start == std::string_view::npos) return std::nullopt;
  const std::optional<std::int32_t> value = ParseNumberText(answer.substr(start));
  // Two characters hold at most 99; the range test only keeps the conversion honest.
  if (!value || *value < INT16_MIN || *value > INT16_MAX) return std::nullopt;
  return static_cast<std::int16_t>(*value);
}

char UpperCase(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

void ShowCommandList() {
  DisplayLine(ColorCode(Color::kWhite) + "Kwazzle Commands:");
  DisplayLine(ColorCode(Color::kGray) + " [C]  Check Status");
  DisplayLine(" [A]  Answers to solved Kwazzle");
  DisplayLine(" [S]  Show Scoreboard");
  DisplayLine(" [N]  play Next available phrase " + ColorCode(Color::kYellow) + "[Default]" +
              ColorCode(Color::kGray));
  DisplayLine(" [H]  Help (instructions)");
  DisplayLine(" [X]  Toggle expert mode (rid this menu)");
  DisplayLine(" [Q]  Quit to BBS");
  NewLine();
  const std::uint8_t discs = Door.CallerRecord.BonusDiscs;
  DisplayLine("You have " + IntToText(discs) + (discs == 1 ? " disc." : " discs."));
  NewLine();
}

}  // namespace

void CommandMenu() {
  for (;;) {
    if (Door.CurrentPuzzle > Door.Settings.PhraseCount) {
      Door.CurrentPuzzle = Door.Settings.PhraseCount;
    }
    NewLine();
    if (!Door.ExpertMode) ShowCommandList();
    Display(ColorCode(Color::kYellow) + "(" + ColorCode(Color::kCyan) + IntToText(MinutesLeft()) +
            " minutes left" + ColorCode(Color::kYellow) + ")");
    Door.NonStop = false;
    Door.StopListing = false;
    Display(" Enter " + ColorCode(Color::kCyan) + "Kwazzle" + ColorCode(Color::kYellow) +
            " Number or Command? ");
    std::string answer;
    InputLine(answer, 2);
    NewLine();
    if (Kit.ExitRequested) return;

    if (const std::optional<std::int16_t> number = PuzzleNumberOf(answer)) {
      Door.CurrentPuzzle = *number;
      TryPuzzle(*number);
      continue;
    }
    switch (answer.empty() ? 'N' : UpperCase(answer[0])) {
      case 'N':
        PlayNextAvailable();
        break;
      case 'H':
      case '?':
        DisplayFile("KWZHELP");
        break;
      case 'A':
        ShowAnswers();
        break;
      case 'C':
        ShowStatusChart();
        break;
      case 'S':
        ShowScoreboard();
        break;
      case 'X':
        Door.ExpertMode = !Door.ExpertMode;
        break;
      case 'G':
        // The hidden log-off: the kit ends the call instead of returning to the board.
        Kit.ExitRequested = true;
        Kit.ExitMode = 'G';
        CloseDoor();
      case 'Q':
        return;
      default:
        DisplayLine(ColorCode(Color::kRed) + "Invalid choice.");
        break;
    }
  }
}

}  // namespace kwazzle
