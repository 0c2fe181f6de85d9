// The door's main loop: the command list, the prompt, and the commands.
#pragma once

namespace kwazzle {

// Runs until the caller quits (Q) or must leave; the hidden G ends the door inside it.
void CommandMenu();

}  // namespace kwazzle
