// The one record of kit state.
#include "door/kit/kit.h"

namespace kwazzle {

KitState Kit;

void KitReset() { Kit = KitState{}; }

}  // namespace kwazzle
