// The display form of a stored player name.
#pragma once

#include <string>

#include "common/name_field.h"

namespace kwazzle {

// All 25 characters: the first as stored; each later one as stored after a blank, otherwise a
// capital A-Z becomes small. JOHN SMITH -> John Smith, O'BRIEN -> O'brien.
std::string MixedCaseName(const NameField& name);

}  // namespace kwazzle
