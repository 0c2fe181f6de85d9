#include "common/player_name.h"

namespace kwazzle {

std::string MixedCaseName(const NameField& name) {
  std::string shown(NameText(name));
  for (std::size_t i = 1; i < shown.size(); ++i) {
    if (name[i - 1] != ' ' && shown[i] >= 'A' && shown[i] <= 'Z') {
      shown[i] = static_cast<char>(shown[i] - 'A' + 'a');
    }
  }
  return shown;
}

}  // namespace kwazzle
