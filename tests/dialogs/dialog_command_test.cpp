// modhost dialog: a script run on the real module's settings dialog, the settings it prints,
// its pictures, and the errors that name what is wrong with a script or a command line.
#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace {

using modhost::RunDialog;

// Runs the dialog command as a user would, on recordings and scripts that each test writes first.
// Runs that should succeed go through Run, which has to answer 0, and are judged by the printed
// text or the picture files; those that should fail go through Failure, and a part of the message
// is compared. The picture test is compiled only where MODHOST_NATIVE_FEATURES is defined.
class DialogCommand : public CliTest {};

TEST_F(DialogCommand, PrintsTheSettingsTheDialogSentOnOk) {
  WriteFile("data.csv", "EMG,ECG\n1,2\n3,4\n5,6\n");
  // The script crosses two dialogs. Choosing 9 in item 8 opens the window dialog, which takes the
  // typing and the first click 1; the last two clicks go to the settings dialog again.
  WriteFile("ok.txt", "popup 6 2\npopup 8 9\ntype 4 \"1.5\"\nclick 1\nclick 10\nclick 1\n");
  EXPECT_EQ(Run(RunDialog, {Path("data.csv"), "--rate", "1000", "--function", "noise", "--script",
                            Path("ok.txt")}),
            0);
  // The function sits on channel 3, the first one after the two columns of the file.
  EXPECT_EQ(Printed(),
            "Noise settings of channel 3 (Noise): OK\n"
            "  source          2 (ECG)\n"
            "  computed data   no\n"
            "  window choice   9 (the custom length)\n"
            "  custom length   1.5 s\n"
            "  block windows   no\n"
            "  output          standard deviation\n");
}

TEST_F(DialogCommand, TellsTheQuestionsAndACancel) {
  WriteFile("data.csv", "EMG\n1\n2\n");
  // Here click 1 raises a question instead of closing the dialog. After the answer 2 the dialog is
  // still open, so escape is what ends it, and the exit code stays 0.
  WriteFile("cancel.txt", "click 1\nanswer 2\nkey escape\n");
  EXPECT_EQ(
      Run(RunDialog, {"--input", Path("data.csv"), "--rate", "10", "--script", Path("cancel.txt")}),
      0);
  EXPECT_EQ(Printed().rfind("question: The chosen window is shorter than the shortest", 0), 0u)
      << Printed();
  EXPECT_NE(Printed().find("RMS settings of channel 2 (RMS): cancelled, no setting sent\n"),
            std::string::npos);
}

#ifdef MODHOST_NATIVE_FEATURES
TEST_F(DialogCommand, DrawsTheDialogAsItClosedAndEveryMoment) {
  WriteFile("ok.txt", "popup 8 9\nclick 1\nclick 1\n");
  EXPECT_EQ(Run(RunDialog, {"--script", Path("ok.txt"), "--picture", Path("last.png"),
                            "--picture-each", Path("each")}),
            0);
  std::ifstream last(Path("last.png"), std::ios::binary);
  // Starts as zeros, so a missing or short file fails the comparison instead of comparing leftover
  // memory.
  char signature[8] = {};
  last.read(signature, sizeof signature);
  EXPECT_EQ(std::string(signature, 8), "\x89PNG\r\n\x1A\n");
  std::vector<std::string> each;
  for (const auto& entry : std::filesystem::directory_iterator(Path("each"))) {
    each.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order; the zero-padded numbers make the sorted names follow
  // the order of the moments.
  std::sort(each.begin(), each.end());
  // Each name is a running number and a dialog ID: 002 and 003 show the window dialog 3911 as it
  // opened and after the first click 1, between moments of the settings dialog 3910.
  EXPECT_EQ(each, (std::vector<std::string>{"000-3910.png", "001-3910.png", "002-3911.png",
                                            "003-3911.png", "004-3910.png", "005-3910.png"}));
}
#endif

TEST_F(DialogCommand, WhatCannotBeRunIsNamed) {
  WriteFile("ok.txt", "click 1\n");
  WriteFile("bad.txt", "click 1\nclick twice\n");
  struct Case {
    std::vector<std::string> args;
    std::string failure;
  } cases[] = {
      {{}, "no dialog script given (--script FILE)"},
      {{"--script", Path("missing.txt")}, Path("missing.txt")},
      {{"--script", Path("bad.txt")},
       Path("bad.txt") + ": dialog script line 2: the item must be a whole number, not \"twice\""},
      {{"--script", Path("ok.txt"), "--function", "fft"},
       "--function is rms or noise, not \"fft\""},
      {{"--script", Path("ok.txt"), "--source", "2"},
       "without a recording the only source is channel 1, Source, not \"2\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failure);
    EXPECT_NE(Failure(RunDialog, c.args).find(c.failure), std::string::npos);
  }
}

}  // namespace
