// Puzzle choice: the refusals in their order, the bonus-disc offer, the daily limit and the
// forward-only "next available" scan.
#include "door/puzzle_choice.h"

#include <cstdint>
#include <limits>
#include <string>

#include "common/set80.h"
#include "door/data_files.h"
#include "door/door_state.h"
#include "door/kit/kit.h"
#include "door/puzzle_play.h"
#include "door/show_player_name.h"

namespace kwazzle {
namespace {

// A configuration may ask for more than 80 puzzles, but TriedToday has room for 80 only: a
// puzzle above 80 could be replayed all day, so play stops at 80.
bool NumberInRange(std::int16_t number) {
  return number >= 1 && number <= Door.Settings.PhraseCount && number <= kSet80Members;
}

void ShowSolved(std::int16_t number) {
  Display(ColorCode(Color::kYellow) + "Kwazzle # " + IntToText(number) + " solved by ");
  ShowPlayerName(Door.Phrase.SolvedBy);
  NewLine();
  DisplayLine(ColorCode(Color::kGray) + std::string(32, '_'));
  NewLine();
  DisplayLine("Answer:");
  DisplayLine(ColorCode(Color::kWhite) + std::string(PhraseText(Door.Phrase)));
}

// What a choice may cost the caller before play starts, so that a puzzle lost to another node
// at the last moment costs nothing.
struct ChoiceCost {
  std::int16_t PuzzlesStarted;
  std::int16_t VisitDiscTally;
  std::uint8_t BonusDiscs;
  Set80 TriedToday;
};

ChoiceCost NoteChoiceCost() {
  return {Door.PuzzlesStarted, Door.VisitDiscTally, Door.CallerRecord.BonusDiscs,
          Door.CallerRecord.TriedToday};
}

void GiveBack(const ChoiceCost& cost) {
  Door.PuzzlesStarted = cost.PuzzlesStarted;
  Door.VisitDiscTally = cost.VisitDiscTally;
  Door.CallerRecord.BonusDiscs = cost.BonusDiscs;
  Door.CallerRecord.TriedToday = cost.TriedToday;
  Door.DiscUsedForPuzzle = false;
}

}  // namespace

bool CanPlay(std::int16_t number, bool verbose) {
  if (!NumberInRange(number)) {
    if (verbose) DisplayLine(ColorCode(Color::kMagenta) + "Invalid number.");
    return false;
  }
  if (!ReadPuzzle(number, Door.Phrase)) {
    if (verbose) DisplayLine(ColorCode(Color::kRed) + "Invalid Kwazzle number.");
    return false;
  }
  const bool tried = Set80Has(Door.CallerRecord.TriedToday, number);
  // A PlayLock whose door is gone (killed during its attempt) bars nobody.
  const bool locked = IsLocked(Door.Phrase) && PlayLockIsLive(number);
  if (!verbose) return Door.Phrase.Solved == 0 && !locked && !tried;

  if (Door.Phrase.Solved == 1) {
    ShowSolved(number);
    return false;
  }
  if (locked) {
    DisplayLine(ColorCode(Color::kRed) + "Kwazzle # " + IntToText(number) +
                " locked by another user.");
    DisplayLine("Try another.");
    return false;
  }
  if (tried) {
    DisplayLine(ColorCode(Color::kRed) + "Already played this phrase.");
    return OfferBonusDisc(number);
  }
  return true;
}

bool OfferBonusDisc(std::int16_t number) {
  UserRecord& caller = Door.CallerRecord;
  if (caller.BonusDiscs == 0 || Door.DiscUsedForPuzzle) return Door.DiscUsedForPuzzle;

  DisplayLine(ColorCode(Color::kGreen) + "But you do have " + IntToText(caller.BonusDiscs) +
              (caller.BonusDiscs == 1 ? " bonus disc." : " bonus discs."));
  Display("Use a bonus disc? (Enter=YES) ");
  std::string answer;
  InputLine(answer, 1);
  const bool yes = answer.empty() || answer[0] == 'Y' || answer[0] == 'y';
  if (!yes) return false;

  Door.DiscUsedForPuzzle = true;
  Set80Put(caller.TriedToday, number, false);
  --caller.BonusDiscs;
  --Door.VisitDiscTally;
  return true;
}

void TryPuzzle(std::int16_t number) {
  Door.DiscUsedForPuzzle = false;
  const ChoiceCost cost = NoteChoiceCost();
  if (!CanPlay(number, true)) return;

  if (!Door.DiscUsedForPuzzle) {
    ++Door.PuzzlesStarted;
    const std::int16_t limit = Door.Settings.DailyLimit;
    if (limit > 0 && Door.PuzzlesStarted > limit) {
      DisplayLine(ColorCode(Color::kRed) + "Sorry, exceeding Kwazzle daily limit.");
      // A declined disc still counts the puzzle: once over the limit, every further puzzle
      // of the visit needs a disc.
      if (!OfferBonusDisc(number)) return;
    }
  }
  if (!PlayPuzzle(number)) GiveBack(cost);
}

void PlayNextAvailable() {
  const std::int16_t last = Door.Settings.PhraseCount;
  bool found = false;
  // A cursor at the top of the 16-bit range (PhraseCount 32767) has nothing after it.
  while (!found && Door.CurrentPuzzle < std::numeric_limits<std::int16_t>::max()) {
    ++Door.CurrentPuzzle;
    if (Door.CurrentPuzzle > last) break;
    found = CanPlay(Door.CurrentPuzzle, false);
  }
  if (found) {
    TryPuzzle(Door.CurrentPuzzle);
  } else {
    DisplayLine(ColorCode(Color::kGreen) + "No more words available today.");
  }
}

}  // namespace kwazzle
