// The Kwazzle door: one caller visit on standard input and output.
#include "door/kit/kit_main.h"
#include "door/run_door.h"

int main(int argc, char** argv) { return kwazzle::KitMain(argc, argv, kwazzle::RunDoor); }
