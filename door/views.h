// The three listings of the menu (C, S, A) and their paging check.
#pragma once

namespace kwazzle {

void ShowStatusChart();
void ShowScoreboard();
void ShowAnswers();
// Pauses with "More? (Y/N/NS) " when LinesSincePause is outside 1..22; may set Door.NonStop or
// Door.StopListing (also set when the caller must leave, so a view ends with the call).
void MoreCheck();

}  // namespace kwazzle
