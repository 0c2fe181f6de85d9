// The door's display of a player name: magenta, then the 25 characters of MixedCaseName, with
// no line end and no colour switched back.
#pragma once

#include "common/name_field.h"

namespace kwazzle {

void ShowPlayerName(const NameField& name);

}  // namespace kwazzle
