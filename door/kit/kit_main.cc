#include "door/kit/kit_main.h"

#include <exception>

#include "door/kit/kit.h"
#include "door/kit/kit_internal.h"
#include "door/kit/stdio_line.h"

namespace kwazzle {
namespace {

int EndCodeOf(void (*step)(const std::vector<std::string>&), const std::vector<std::string>& args) {
  try {
    try {
      step(args);
      KitExit();
    } catch (const KitEnd&) {
      throw;
    } catch (const std::exception& fault) {
      KitFatalError(std::string("Internal error: ") + fault.what());
    } catch (...) {
      KitFatalError("Internal error.");
    }
  } catch (const KitEnd& end) {
    return end.exit_code;
  }
  return 99;
}

}  // namespace

int KitMain(int argc, char** argv, void (*run_door)(const std::vector<std::string>& args)) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
  StdioLine line(0, 1);
  line.Start();
  KitReset();
  Kit.line = &line;
  int code = EndCodeOf(run_door, args);
  FlushToCaller();
  line.Drain();
  line.Stop();
  Kit.line = nullptr;
  return code;
}

}  // namespace kwazzle
