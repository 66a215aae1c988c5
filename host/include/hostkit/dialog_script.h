// What a person does to a dialog, written as a script that the dialog runner plays back, one
// line after the other:
//
//   click ITEM              a click at the centre of the item
//   click-at H V            a click at a point of the dialog, in its window's coordinates
//   popup ITEM ENTRY        a click on a popup and a choice of its ENTRY-th entry (from 1)
//   popup ITEM none         a click on a popup, the mouse released outside its menu
//   type ITEM "TEXT"        a click into an edit text, its whole text selected, TEXT typed over
//                           it one key at a time ("" deletes it)
//   key NAME                one key: return, enter, escape, tab, backspace, or one character
//                           in quotes ("x")
//   update                  an update event of the dialog
//   answer N                the button chosen at the module's next question (HostAskUser)
//
// Words are separated by spaces; texts are in double quotes, with \" and \\ inside. Blank lines
// and lines whose first character is # are left out. Texts are UTF-8 and must be writable in
// MacRoman.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "abi/types.h"

namespace hostkit {

enum class ScriptVerb { Click, ClickAt, Popup, Type, Key, Update, Answer };

struct ScriptLine {
  int number = 0;    // in the script text, from 1
  std::string text;  // as written, without the spaces around it
  ScriptVerb verb = ScriptVerb::Click;
  int16_t item = 0;    // click, popup, type
  Point where{};       // click-at
  int16_t entry = 0;   // popup: 0 for none
  std::string typed;   // type: MacRoman
  uint8_t key = 0;     // key: the character code
  int16_t answer = 0;  // answer
};

using DialogScript = std::vector<ScriptLine>;

// The script of a text; throws HostError "dialog script line N: ..." that names the problem.
DialogScript ParseDialogScript(std::string_view text);

// Character codes of the named keys.
constexpr uint8_t kReturnKey = 0x0D;
constexpr uint8_t kEnterKey = 0x03;
constexpr uint8_t kEscapeKey = 0x1B;
constexpr uint8_t kTabKey = 0x09;
constexpr uint8_t kBackspaceKey = 0x08;

}  // namespace hostkit
