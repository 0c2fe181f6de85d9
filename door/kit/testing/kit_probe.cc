// A tiny door for the kit's end-to-end tests: it reports each key it gets until q or the
// caller is gone; f ends in a fatal error, l reads a line, w sends a block far larger than any
// line buffer in one piece, y sends a byte 255 between two letters.
#include "door/kit/kit.h"
#include "door/kit/kit_main.h"

namespace {

void RunProbe(const std::vector<std::string>& args) {
  using namespace kwazzle;
  KitStartup(args);
  Kit.DoorName = "Probe";
  DisplayLine("ready");
  for (;;) {
    std::uint8_t key = GetKey();
    if (Kit.ExitRequested || key == 'q') break;
    if (key == 'f') KitFatalError("Probe fault.");
    if (key == 'w') {
      Display(std::string(1 << 20, 'w'));
      continue;
    }
    if (key == 'y') {
      DisplayLine("a\xff" "b");
      continue;
    }
    if (key == 'l') {
      std::string text;
      InputLine(text, 20);
      DisplayLine("line:" + text);
      continue;
    }
    DisplayLine("key " + IntToText(key));
  }
  KitExit();
}

}  // namespace

int main(int argc, char** argv) { return kwazzle::KitMain(argc, argv, RunProbe); }
