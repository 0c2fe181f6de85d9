// The code page 437 single-line characters that every box of the system is drawn with.
#pragma once

namespace kwazzle {

inline constexpr char kBoxTopLeft = '\xDA';      // ┌
inline constexpr char kBoxHorizontal = '\xC4';   // ─
inline constexpr char kBoxTopRight = '\xBF';     // ┐
inline constexpr char kBoxVertical = '\xB3';     // │
inline constexpr char kBoxBottomLeft = '\xC0';   // └
inline constexpr char kBoxBottomRight = '\xD9';  // ┘

}  // namespace kwazzle
