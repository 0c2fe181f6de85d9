// The SVG picture of a screen: text in its colour and in its cells, blocks and lines as
// shapes, backgrounds, the cursor, and text that XML would misread.
#include "tools/screen_svg.h"

#include <gtest/gtest.h>

#include <string>

namespace kwazzle::tools {
namespace {

using door_test::TerminalScreen;

bool Has(const std::string& svg, const std::string& piece) {
  return svg.find(piece) != std::string::npos;
}

TEST(ScreenSvgTest, DrawsEachKindOfCell) {
  TerminalScreen screen(2, 10);
  // Bright red text with XML's own characters, a run of three full blocks in magenta, a lower
  // half block, a box corner in cyan, and gray on blue on the second row.
  screen.Feed("\x1b[1;31mA&<b\x1b[0;35m\xDB\xDB\xDB\xDC\x1b[1;36m\xDA\r\n\x1b[0;44mhi");
  const std::string svg = ScreenSvg(screen);
  EXPECT_TRUE(
      svg.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90\" "
                      "height=\"32\" viewBox=\"0 0 90 32\""));
  EXPECT_TRUE(Has(svg,
                  "<text x=\"0\" y=\"12\" fill=\"#FF5555\" textLength=\"36\" "
                  "lengthAdjust=\"spacingAndGlyphs\">A&amp;&lt;b</text>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"36\" y=\"0\" width=\"27\" height=\"16\" fill=\"#AA00AA\"/>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"63\" y=\"8\" width=\"9\" height=\"8\" fill=\"#AA00AA\"/>"));
  EXPECT_TRUE(Has(svg, "<path d=\"M76.5 8H81M76.5 8V16\" stroke=\"#55FFFF\"/>"));
  EXPECT_TRUE(Has(svg, "<rect x=\"0\" y=\"16\" width=\"18\" height=\"16\" fill=\"#0000AA\"/>"));
  EXPECT_TRUE(Has(svg, "<text x=\"0\" y=\"28\" fill=\"#AAAAAA\" textLength=\"18\""));
  // The cursor after "hi".
  EXPECT_TRUE(Has(svg, "<rect x=\"18\" y=\"29\" width=\"9\" height=\"2\" fill=\"#AAAAAA\"/>"));
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace kwazzle::tools
