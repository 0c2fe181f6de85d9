#include "common/name_field.h"

#include <algorithm>

namespace kwazzle {

NameField PadName(std::string_view text) {
  NameField name;
  name.fill(' ');
  std::copy_n(text.begin(), std::min(text.size(), kNameSize), name.begin());
  return name;
}

}  // namespace kwazzle
