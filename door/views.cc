#include "door/views.h"

namespace kwazzle {

void ShowStatusChart() {}
void ShowScoreboard() {}
void ShowAnswers() {}
void MoreCheck() {}

}  // namespace kwazzle
