// Dialog scripts: what each line says, the errors that name a line that cannot be read, and
// how the runner tells a script that does not fit the dialog it plays in.
#include <gtest/gtest.h>

#include "dialog_fixture.h"

namespace {

using hostkit::ParseDialogScript;
using hostkit::ScriptVerb;

// The parser turns a text into a list of actions, and each expectation pins one rule of that
// reading. The script has thirteen lines; the comment and the blank line give no action, which
// leaves eleven. The last line has no line end and still counts.
TEST(DialogScript, EachLineIsOneAction) {
  const hostkit::DialogScript script = ParseDialogScript(
      "# a comment\n"
      "click 15\n"
      "\n"
      "  click-at -3 40  \r\n"
      "popup 6 3\n"
      "popup 8 none\n"
      "type 4 \"2.5\"\n"
      "type 4 \"say \\\"\\\\\\\" µ\"\n"
      "type 4 \"\"\n"
      "key return\n"
      "key \"x\"\n"
      "update\n"
      "answer -2");
  ASSERT_EQ(script.size(), 11u);
  EXPECT_EQ(script[0].verb, ScriptVerb::Click);
  EXPECT_EQ(script[0].item, 15);
  EXPECT_EQ(script[0].number, 2);
  EXPECT_EQ(script[1].verb, ScriptVerb::ClickAt);
  EXPECT_EQ(script[1].where.h, -3);
  EXPECT_EQ(script[1].where.v, 40);
  // The text is the line without its outer blanks and its carriage return; it is what a note
  // quotes in brackets after the line number.
  EXPECT_EQ(script[1].text, "click-at -3 40");
  EXPECT_EQ(script[1].number, 4);
  EXPECT_EQ(script[2].verb, ScriptVerb::Popup);
  EXPECT_EQ(script[2].entry, 3);
  // The word none is stored as entry 0. It cannot be mistaken for a real entry, because a written
  // 0 is refused as out of range.
  EXPECT_EQ(script[3].entry, 0);
  EXPECT_EQ(script[4].verb, ScriptVerb::Type);
  EXPECT_EQ(script[4].typed, "2.5");
  // Two layers are undone here. The script itself reads "say \"\\\" µ", where each backslash
  // escapes the character after it, and the two UTF-8 bytes of µ become the single byte B5.
  EXPECT_EQ(script[5].typed, "say \"\\\" \xB5") << "MacRoman";
  EXPECT_EQ(script[6].typed, "");
  EXPECT_EQ(script[7].key, hostkit::kReturnKey);
  EXPECT_EQ(script[8].key, 'x');
  EXPECT_EQ(script[9].verb, ScriptVerb::Update);
  EXPECT_EQ(script[10].answer, -2);
}

// Each script breaks one rule of the reader, which must throw a HostError instead of returning a
// partly read script.
TEST(DialogScript, AnUnreadableLineIsNamedWithItsProblem) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"press 1", "line 1: \"press\" is not an action"},
      {"click", "line 1: write it as: click ITEM"},
      {"click 1 2", "write it as: click ITEM"},
      {"click one", "the item must be a whole number, not \"one\""},
      {"click 0", "the item must lie from 1 to 32767, not 0"},
      {"click 40000", "the item must lie from 1 to 32767, not 40000"},
      {"click \"4\"", "the item must be a whole number"},
      {"\n\nclick-at 1", "line 3: write it as: click-at H V"},
      {"popup 8", "write it as: popup ITEM ENTRY, or popup ITEM none"},
      {"popup 8 0", "the entry must lie from 1 to 32767, not 0"},
      {"type 4 2.5", "the text to type goes in double quotes"},
      {"type 4 \"2.5", "a text in quotes has no closing quote"},
      {"type 4 \"a\\b\"", "inside quotes a backslash stands only before"},
      {"type 4 \"a\"b", "a closing quote must be followed by a space"},
      {"type 4 \"\xD0\x96\"", "the text \"\xD0\x96\" cannot be typed"},
      {"key space", "there is no key \"space\""},
      {"key \"ab\"", "a key in quotes is one printable character"},
      {"update now", "write it as: update"},
      {"answer", "write it as: answer N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    try {
      ParseDialogScript(c.script);
      // ADD_FAILURE does not leave the test, so the remaining cases still run after one script was
      // read by mistake.
      ADD_FAILURE() << "read without an error";
    } catch (const hostkit::HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
      // With a start position of 0, rfind can match only at the very beginning, which makes this a
      // test for the prefix.
      EXPECT_EQ(std::string(error.what()).rfind("dialog script line ", 0), 0u) << error.what();
    }
  }
}

class ScriptPlay : public DialogHostTest {
 protected:
  ScriptPlay() : DialogHostTest(kRMSDialog) {}
};

// A line that does not fit is skipped and the play goes on. The closing "click 2" proves it: it
// still cancels the dialog, so Run answers false and the script does not count as ended early. The
// case with "popup 8 9" needs two of them, the first for dialog 3911 and the second for dialog
// 3910 behind it.
TEST_F(ScriptPlay, ALineThatDoesNotFitTheDialogIsNotedAndLeftOut) {
  struct Case {
    const char* script;
    const char* note;
  } cases[] = {
      {"click 40\nclick 2", "line 1 (click 40): dialog 3910 has 19 items; the line was left out."},
      {"popup 10 1\nclick 2", "line 1 (popup 10 1): item 10 of dialog 3910 is not a popup"},
      {"popup 8 12\nclick 2", "the menu of item 8 of dialog 3910 has 9 entries"},
      {"type 6 \"1\"\nclick 2", "item 6 of dialog 3910 is not an edit text"},
      {"popup 8 9\nclick 6\nclick 2\nclick 2", "line 2 (click 6): item 6 of dialog 3911 is hidden"},
      {"answer 1\nclick 2", "line 1 (answer 1): no question was asked; the line was left out."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_FALSE(Run(c.script));
    EXPECT_TRUE(TookNote(c.note));
    EXPECT_FALSE(host().dialogs().scriptEndedEarly());
  }
}

TEST_F(ScriptPlay, AScriptThatEndsTooSoonIsAnsweredWithCancel) {
  // Choice 9 opens dialog 3911 and no line closes it. The Cancel that the host supplies has to end
  // the settings dialog as well, so nothing is sent.
  EXPECT_FALSE(Run("popup 8 9\nclick 5"));
  EXPECT_TRUE(host().dialogs().scriptEndedEarly());
  EXPECT_TRUE(TookNote("the script ended before dialog 3911 closed; the host answered Cancel."));
  EXPECT_TRUE(SentMessages().empty());
  EXPECT_EQ(Closing().moment, "after the script ended (Cancel)");
}

TEST_F(ScriptPlay, LinesLeftWhenTheDialogClosesAreNoted) {
  EXPECT_FALSE(Run("click 2\nclick 1\nclick 1"));
  EXPECT_TRUE(
      TookNote("the dialogs closed before line 2 (click 1): the rest of the script was "
               "not used."));
  EXPECT_TRUE(Run("click 1")) << "the next dialog starts with its own script";
}

TEST_F(ScriptPlay, AQuestionWithoutAnAnswerIsNotedAndAnsweredWithOne) {
  // An interval of 0.05 s is longer than the window the dialog opens with, so OK asks its
  // question.
  doc().addStretch(0.05, {{0, 0}, {0, 0}, {0, 0}});
  EXPECT_TRUE(Run("click 1"));
  EXPECT_TRUE(
      TookNote("with no answer in the script (the script had no line left); the host "
               "answered 1."));
  // The line after OK is a click, not an answer. The host does not use it up: it answers 1 itself,
  // OK closes the dialog, and the click is then noted a second time as left over.
  EXPECT_TRUE(Run("click 1\nclick 2"));
  EXPECT_TRUE(TookNote("(the script went on with line 2 (click 2))"));
  EXPECT_TRUE(TookNote("the dialogs closed before line 2 (click 2)"));
}

TEST_F(ScriptPlay, TypingIsOneEventPerKeyAfterAClickThatSelectsTheText) {
  EXPECT_TRUE(Run("popup 8 9\ntype 4 \"25\"\nclick 1\nclick 1"));
  const auto& handled = host().dialogs().handled();
  // One event for the popup, three for the typing (a click and the keys 2 and 5), and one for each
  // OK.
  ASSERT_EQ(handled.size(), 6u);
  EXPECT_EQ(handled[1].what, mouseDown);
  EXPECT_EQ(handled[2].what, keyDown);
  EXPECT_EQ(handled[3].what, keyDown);
  for (size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(handled[i].line, 2);
    EXPECT_EQ(handled[i].itemHit, 4);
    EXPECT_FALSE(handled[i].byFilter);
  }
  // The fourth message carries the custom length. It is exactly 25 because the click selected the
  // old text, so the first key replaced it.
  EXPECT_EQ(SentMessages()[3], (Sent{8196, 25.0}));
}

}  // namespace
