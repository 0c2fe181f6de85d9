// A player's name as the door shows it: magenta, mixed case, always 25 columns.
#include "door/show_player_name.h"

#include "common/player_name.h"
#include "door/kit/kit.h"

namespace kwazzle {

void ShowPlayerName(const NameField& name) {
  Display(ColorCode(Color::kMagenta) + MixedCaseName(name));
}

}  // namespace kwazzle
