// The kit's @-codes in shown text.
//
// Text macros (any case): @USER@ the caller's name, @FIRST@ the first word of it, @TIMELEFT@
// the minutes left, @DATE@ MM-DD-YY, @TIME@ HH:MM. Action macros, in shown files only: @CLS@
// clears the screen, @PAUSE@ waits for Enter, @MORE@ asks the More question. Colour codes:
// @X followed by two hex digits, background then foreground in PC colour numbers (the high
// bit of the background is blink, of the foreground bright); @X00 and @XFF mean the default
// colour. Without colour the codes are left out. Anything else after an @ stays as written.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kwazzle {

enum class MacroAction { kClearScreen, kPause, kMore };

// The value of a text macro named `name` (the text between the two @).
std::optional<std::string> TextMacro(std::string_view name);
std::optional<MacroAction> ActionMacro(std::string_view name);
// The ANSI sequence for the two hex digits after @X.
std::optional<std::string> ColorOfAttribute(std::string_view hex);

}  // namespace kwazzle
