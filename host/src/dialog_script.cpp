/*
 * Turns the text of a dialog script into a list of checked actions and gives up at the first line
 * it cannot read. ParseDialogScript cuts the text at newlines, trims each line and passes over
 * blank lines and comments. ParseLine splits what is left into words, picks the action by the
 * first word and lets the helpers convert the arguments. The helpers throw LineError without
 * knowing where they are; ParseDialogScript adds the line number and throws a HostError instead.
 */
#include "hostkit/dialog_script.h"

#include <charconv>
#include <limits>
#include <stdexcept>

#include "hostkit/error.h"
#include "toolbox/text.h"

namespace hostkit {

namespace {

// The quotes are gone from text, so quoted is what still tells the bare word none from "none", or
// the key name return from a quoted text.
struct Word {
  std::string text;
  bool quoted = false;
};

class LineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Splits at spaces and tabs; inside quotes both belong to the word. For example, type 3 "a \"b\""
// gives type, 3 and a "b", the last marked quoted. An empty pair of quotes still gives a word,
// with empty text.
std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  size_t at = 0;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == '\t') {
      ++at;
      continue;
    }
    Word word;
    // A quote opens a quoted word only at the start: ab"c is one bare word that contains the
    // quote.
    if (line[at] != '"') {
      while (at < line.size() && line[at] != ' ' && line[at] != '\t') word.text += line[at++];
      words.push_back(word);
      continue;
    }
    word.quoted = true;
    ++at;
    for (;;) {
      if (at >= line.size()) throw LineError("a text in quotes has no closing quote");
      const char c = line[at++];
      if (c == '"') break;
      if (c == '\\') {
        if (at >= line.size() || (line[at] != '"' && line[at] != '\\')) {
          throw LineError("inside quotes a backslash stands only before \" or \\");
        }
        word.text += line[at++];
        continue;
      }
      word.text += c;
    }
    // Without this test "a"b would pass as two words.
    if (at < line.size() && line[at] != ' ' && line[at] != '\t') {
      throw LineError("a closing quote must be followed by a space or the end of the line");
    }
    words.push_back(word);
  }
  return words;
}

// Parsing in 32 bits lets 40000 reach the range message below; a number too large even for that
// fails in from_chars and is reported as not whole. Comparing stop with end refuses 12x, of which
// from_chars reads just the 12.
int16_t Integer(const Word& word, const char* what, int32_t least) {
  int32_t value = 0;
  const char* end = word.text.data() + word.text.size();
  auto [stop, error] = std::from_chars(word.text.data(), end, value);
  if (word.quoted || word.text.empty() || error != std::errc() || stop != end) {
    throw LineError(std::string(what) + " must be a whole number, not \"" + word.text + "\"");
  }
  if (value < least || value > std::numeric_limits<int16_t>::max()) {
    throw LineError(std::string(what) + " must lie from " + std::to_string(least) +
                    " to 32767, not " + word.text);
  }
  return static_cast<int16_t>(value);
}

// The conversion error becomes a LineError so that it too gets a line number.
std::string MacRoman(const Word& word) {
  try {
    return Utf8ToMacRoman(word.text);
  } catch (const std::invalid_argument& error) {
    throw LineError(std::string("the text \"") + word.text + "\" cannot be typed: " + error.what());
  }
}

uint8_t Key(const Word& word) {
  if (word.quoted) {
    const std::string character = MacRoman(word);
    // The size is taken after conversion, so an accented letter of two UTF-8 bytes counts as one.
    // Without the cast, codes from 0x80 would be negative where char is signed and would fail the
    // test.
    if (character.size() != 1 || uint8_t(character[0]) < 0x20) {
      throw LineError("a key in quotes is one printable character, not \"" + word.text + "\"");
    }
    return uint8_t(character[0]);
  }
  static const std::pair<const char*, uint8_t> kNamed[] = {
      {"return", kReturnKey}, {"enter", kEnterKey},         {"escape", kEscapeKey},
      {"tab", kTabKey},       {"backspace", kBackspaceKey},
  };
  for (const auto& [name, code] : kNamed) {
    if (word.text == name) return code;
  }
  throw LineError("there is no key \"" + word.text +
                  "\": name return, enter, escape, tab or backspace, or put one character in "
                  "quotes");
}

void RequireCount(const std::vector<Word>& words, size_t count, const char* form) {
  if (words.size() != count) throw LineError(std::string("write it as: ") + form);
}

// The line must hold at least one word, since words[0] is read unchecked; the caller passes over
// empty lines. Each branch checks the count before it reads an argument.
ScriptLine ParseLine(std::string_view trimmed) {
  const std::vector<Word> words = SplitWords(trimmed);
  ScriptLine line;
  const std::string& verb = words[0].text;
  if (!words[0].quoted && verb == "click") {
    RequireCount(words, 2, "click ITEM");
    line.verb = ScriptVerb::Click;
    line.item = Integer(words[1], "the item", 1);
  } else if (!words[0].quoted && verb == "click-at") {
    RequireCount(words, 3, "click-at H V");
    line.verb = ScriptVerb::ClickAt;
    line.where.h = Integer(words[1], "H", std::numeric_limits<int16_t>::min());
    line.where.v = Integer(words[2], "V", std::numeric_limits<int16_t>::min());
  } else if (!words[0].quoted && verb == "popup") {
    RequireCount(words, 3, "popup ITEM ENTRY, or popup ITEM none");
    line.verb = ScriptVerb::Popup;
    line.item = Integer(words[1], "the item", 1);
    const bool none = !words[2].quoted && words[2].text == "none";
    // Entries given by number start at 1, which leaves 0 free to mean none.
    line.entry = none ? 0 : Integer(words[2], "the entry", 1);
  } else if (!words[0].quoted && verb == "type") {
    RequireCount(words, 3, "type ITEM \"TEXT\"");
    line.verb = ScriptVerb::Type;
    line.item = Integer(words[1], "the item", 1);
    if (!words[2].quoted) throw LineError("the text to type goes in double quotes");
    line.typed = MacRoman(words[2]);
    if (line.typed.size() > 255) throw LineError("an edit text holds at most 255 characters");
  } else if (!words[0].quoted && verb == "key") {
    RequireCount(words, 2, "key NAME, or key \"C\"");
    line.verb = ScriptVerb::Key;
    line.key = Key(words[1]);
  } else if (!words[0].quoted && verb == "update") {
    RequireCount(words, 1, "update");
    line.verb = ScriptVerb::Update;
  } else if (!words[0].quoted && verb == "answer") {
    RequireCount(words, 2, "answer N");
    line.verb = ScriptVerb::Answer;
    line.answer = Integer(words[1], "the answer", std::numeric_limits<int16_t>::min());
  } else {
    throw LineError("\"" + verb +
                    "\" is not an action: click, click-at, popup, type, key, update or answer");
  }
  return line;
}

// Dropping the carriage return as well lets scripts with CRLF line ends parse.
std::string_view Trimmed(std::string_view line) {
  const size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

DialogScript ParseDialogScript(std::string_view text) {
  DialogScript script;
  int number = 0;
  // After a final newline start equals the size, which gives one more empty line that is passed
  // over; end + 1 then ends the loop.
  for (size_t start = 0; start <= text.size();) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    // Blank and comment lines count too, so the number matches what an editor shows.
    ++number;
    const std::string_view line = Trimmed(text.substr(start, end - start));
    start = end + 1;
    if (line.empty() || line[0] == '#') continue;
    try {
      ScriptLine parsed = ParseLine(line);
      parsed.number = number;
      parsed.text = std::string(line);
      script.push_back(std::move(parsed));
    } catch (const LineError& error) {
      throw HostError("dialog script line " + std::to_string(number) + ": " + error.what());
    }
  }
  return script;
}

}  // namespace hostkit
