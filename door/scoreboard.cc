// The scoreboard (menu command S): every player of USERS.DAT, highest score first.
#include <cstdint>
#include <vector>

#include "common/score_sort.h"
#include "common/user_record.h"
#include "door/data_files.h"
#include "door/kit/kit.h"
#include "door/show_player_name.h"
#include "door/view_pieces.h"
#include "door/views.h"

namespace kwazzle {
namespace {

// What the sort moves: the score and where the player's record sits in the list read.
struct ScoreEntry {
  std::int16_t Score;
  std::size_t Index;
};

}  // namespace

void ListScores(const std::vector<UserRecord>& players) {
  if (players.empty()) {
    DisplayLine("No scores (yet).");
  } else {
    // The sort moves only small entries, so thousands of players stay quick.
    std::vector<ScoreEntry> ranking;
    ranking.reserve(players.size());
    for (std::size_t i = 0; i < players.size(); ++i) ranking.push_back({players[i].Score, i});
    // The shared exchange sequence, so ties come out as on the score bulletin.
    ScoreSortBy(ranking, [](const ScoreEntry& e) { return e.Score; });
    for (const ScoreEntry& entry : ranking) {
      Display(" ");
      ShowPlayerName(players[entry.Index].UserName);
      DefaultColor();
      DisplayLine(" " + IntToText(entry.Score));
      if (PagingStepEnds()) return;
    }
  }
  NewLine();
  PressEnter();
}

void ShowScoreboard() {
  ShowTitleBox("Kwazzle Scoreboard");
  // The caller's record goes to the file first, so the list shows the caller's score as it
  // stands now, also before the door has saved it at the end of the visit.
  WriteCallerRecord();
  DisplayLine(" NAME                      SCORE");
  NewLine();
  // Every player is listed, however many the file holds: the list grows as needed (nothing
  // is ever written from it).
  ListScores(ReadAllPlayers());
}

}  // namespace kwazzle
