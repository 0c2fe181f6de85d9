// The Kwazzle door: one caller visit on standard input and output.
#include "common/file_size_signal.h"
#include "door/kit/kit_main.h"
#include "door/run_door.h"

int main(int argc, char** argv) {
  kwazzle::IgnoreFileSizeSignal();
  return kwazzle::KitMain(argc, argv, kwazzle::RunDoor);
}
