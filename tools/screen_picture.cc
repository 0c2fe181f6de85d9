// screen_picture: the door's output (as a board would send it to the caller) shown on a
// caller's screen and written as an SVG picture, for the README's pictures.
//
//   screen_picture [--rows N] [--upto TEXT]... < door-output > picture.svg
//
// Each --upto moves on to just after the next place where TEXT was sent; the picture shows the
// screen as it stood at that moment (without any --upto: after all of the output).
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "door/testing/terminal_screen.h"
#include "tools/screen_svg.h"

int main(int argc, char** argv) {
  int rows = 25;
  std::vector<std::string> marks;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if ((arg == "--rows" || arg == "--upto") && i + 1 < argc) {
      if (arg == "--rows") {
        char* end = nullptr;
        rows = static_cast<int>(std::strtol(argv[++i], &end, 10));
        if (*end != '\0') rows = 0;
      } else {
        marks.emplace_back(argv[++i]);
      }
    } else {
      std::cerr
          << "usage: screen_picture [--rows N] [--upto TEXT]... < door-output > picture.svg\n";
      return 2;
    }
  }
  if (rows < 1 || rows > 200) {
    std::cerr << "screen_picture: --rows wants 1 to 200\n";
    return 2;
  }
  const std::string output{std::istreambuf_iterator<char>(std::cin), {}};
  std::size_t end = marks.empty() ? output.size() : 0;
  for (const std::string& mark : marks) {
    const std::size_t at = output.find(mark, end);
    if (at == std::string::npos) {
      std::cerr << "screen_picture: the output has no further \"" << mark << "\"\n";
      return 1;
    }
    end = at + mark.size();
  }
  kwazzle::door_test::TerminalScreen screen(rows, 80);
  screen.Feed(std::string_view(output).substr(0, end));
  std::cout << kwazzle::tools::ScreenSvg(screen);
  return std::cout.flush() ? 0 : 1;
}
