#include "door/command_menu.h"

namespace kwazzle {

// Until the menu lands the door goes from the start key straight to CloseDoor.
void CommandMenu() {}

}  // namespace kwazzle
