// Many recordings and many processes: worker processes give the bytes of one job in every
// output format, and a batch with a damaged recording writes the good ones, reports the bad
// one, says so in its exit status, and does nothing more when run again.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "cli_fixture.h"
#include "commands/build_paths.h"
#include "engine/abort_request.h"
#include "engine/workers.h"
#include "io/csv_format.h"

namespace {

namespace fs = std::filesystem;

// Calls the compute and sample commands as plain functions with lists of option words and judges
// them by what they leave behind: exit status, printed text, and the bytes and times of the files.
// The helpers make the inputs and read the outputs back, so that files can be compared whole.
// Several tests run one command repeatedly over the same folders, and there the order of the runs
// matters: what an earlier run wrote is what a later one must skip, repair or overwrite. The last
// test needs no files and checks only how sources are shared out among jobs.
class Batch : public CliTest {
 protected:
  // Reads in binary so that no line ending is translated. A file that cannot be opened gives an
  // empty string, not an error, which is why callers check for emptiness before they compare.
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // One stretch of three noisy channels at 500 Hz.
  void WriteCsv(const std::string& name) {
    // The generator starts from the same seed at every call, so all files written here within a
    // test hold the same text, whatever their names.
    std::mt19937 random(3);
    std::normal_distribution<float> noise(0.2f, 1.5f);
    std::string text = "a (mV),b (mV),c (mV)\n";
    // 900 rows at 500 Hz are 1.8 s of signal; the table test expects this 900 as its sample count.
    for (int i = 0; i < 900; ++i) {
      text += std::to_string(noise(random)) + "," + std::to_string(noise(random)) + "," +
              std::to_string(noise(random)) + "\n";
    }
    WriteFile(name, text);
  }
};

// Runs each case with one job and then with three, and compares the outputs of the two runs as one
// joined string per run.
TEST_F(Batch, WorkerProcessesGiveTheBytesOfOneJobInEveryFormat) {
  fs::copy_file(modhost::DemoRecordingPath(), Path("demo.edf"));
  WriteCsv("one.csv");
  const struct {
    // RunCompute and RunSample share this signature, so one table can drive both.
    int (*command)(const modhost::CommandArgs&, modhost::CommandContext&);
    std::vector<std::string> args;
    std::vector<std::string> outputs;
    std::vector<std::string> written = {};  // the files compared, when not the outputs
  } cases[] = {
      {modhost::RunCompute,
       {Path("demo.edf"), "--source", "1", "--source", "2", "--source", "3", "--mode", "moving",
        "--window", "0.05", "--with-source"},
       {"out.edf", "out.csv"}},
      {modhost::RunCompute,
       {Path("demo.edf"), "--source", "3", "--source", "1", "--function", "noise",
        "--source-function", "rms", "--data", "computed", "--block-length", "3000"},
       {"out.csv"}},
      {modhost::RunCompute,
       {Path("one.csv"), "--rate", "500", "--source", "1", "--source", "2", "--source", "3",
        "--function", "noise", "--output-kind", "power"},
       {"out.wav", "out.edf"}},
      {modhost::RunSample,
       {Path("demo.edf"), "--source", "1", "--source", "2", "--source", "3", "--with-source"},
       {"out.csv", "out.edf"}},
      // EDF alone is written by the workers themselves, each its own channels: with the
      // sources (the first worker's channels begin with them), one file per stretch, and
      // beside a picture (which takes the sources the file leaves out).
      {modhost::RunCompute,
       {Path("demo.edf"), "--source", "1", "--source", "2", "--source", "3", "--with-source"},
       {"out.edf"}},
      {modhost::RunCompute,
       {Path("demo.edf"), "--source", "2", "--source", "3", "--gaps", "split"},
       {"out.edf"},
       {"out-1.edf", "out-2.edf"}},
      {modhost::RunCompute,
       {Path("demo.edf"), "--source", "1", "--source", "3", "--picture", Path("p.png")},
       {"out.edf"}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> bytes;
    // One job comes first: its bytes land in bytes[0] and are the reference for bytes[1].
    for (const char* jobs : {"1", "3"}) {
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"--jobs", jobs});
      for (const std::string& output : c.outputs) {
        // The job count is put before the file name ("1out.edf", "3out.edf"), so the second run
        // neither overwrites nor finds the outputs of the first.
        args.insert(args.end(), {"--output", Path(std::string(jobs) + output)});
      }
      ASSERT_EQ(Run(c.command, args), 0);
      std::string all;
      // A split output does not exist under the name given: "1out.edf" becomes "1out-1.edf" and
      // "1out-2.edf", and those are the files read.
      for (const std::string& output : c.written.empty() ? c.outputs : c.written) {
        std::string written = Bytes(std::string(jobs) + output);
        EXPECT_FALSE(written.empty()) << output;
        // A WAV header's peak chunk holds the time of writing: the bytes from the samples on.
        if (output.ends_with(".wav")) written.erase(0, written.find("data"));
        // Joined in the order of the list, so a difference in any one output makes the whole
        // strings differ.
        all += written;
      }
      bytes.push_back(all);
    }
    // Two empty strings would compare equal and prove nothing.
    EXPECT_FALSE(bytes[0].empty());
    EXPECT_EQ(bytes[1], bytes[0]) << c.args[0] << " in 3 jobs";
  }
}

// Computes 20 sources in one command, once with one job and once with three, and checks channel 18
// against a run that computes that source alone.
TEST_F(Batch, SourcesBeyondOneDocumentAreComputedInGroupsWithTheBitsOfOneSource) {
  std::mt19937 random(9);
  std::normal_distribution<float> noise(0.0f, 1.0f);
  std::string text;
  // Gives the header "c1,c2,...,c20": only the first label goes without a comma, and labels count
  // from 1 while c counts from 0.
  for (int c = 0; c < 20; ++c) text += (c ? ",c" : "c") + std::to_string(c + 1);
  text += "\n";
  for (int i = 0; i < 600; ++i) {
    for (int c = 0; c < 20; ++c) text += (c ? "," : "") + std::to_string(noise(random));
    text += "\n";
  }
  WriteFile("wide.csv", text);
  // The job count must stay the element at index 6, because the run with three jobs replaces it
  // there.
  std::vector<std::string> all = {Path("wide.csv"), "--rate", "500", "--mode",
                                  "moving",         "--jobs", "1"};
  for (int c = 1; c <= 20; ++c) all.insert(all.end(), {"--source", std::to_string(c)});
  std::vector<std::string> many = all;
  many.insert(many.end(), {"--output", Path("all.csv")});
  ASSERT_EQ(Run(modhost::RunCompute, many), 0);
  ASSERT_EQ(Run(modhost::RunCompute, {Path("wide.csv"), "--rate", "500", "--mode", "moving",
                                      "--source", "18", "--output", Path("one.csv")}),
            0);
  // More jobs than groups: three smaller groups, the same bytes.
  std::vector<std::string> threeJobs = many;
  // Index 6 is the word after "--jobs", and the last word is the output path appended to many;
  // options added before either would shift what these two lines change.
  threeJobs[6] = "3";
  threeJobs.back() = Path("all-3.csv");
  ASSERT_EQ(Run(modhost::RunCompute, threeJobs), 0);
  EXPECT_EQ(Bytes("all-3.csv"), Bytes("all.csv"));
  const modhost::Recording grouped = modhost::ReadCsv(Path("all.csv"), 500);
  const modhost::Recording alone = modhost::ReadCsv(Path("one.csv"), 500);
  // Guards the index 17 used below.
  ASSERT_EQ(grouped.channels.size(), 20u);
  EXPECT_EQ(grouped.channels[17].label, "RMS of c18");
  // Source 18 is at index 17 among the 20 channels but at index 0 in the file that holds it alone.
  EXPECT_EQ(grouped.stretches[0].samples[17], alone.stretches[0].samples[0]);

  std::vector<std::string> withSource = all;
  withSource.insert(withSource.end(), {"--with-source", "--output", Path("both.csv")});
  // Sources cannot be shown beside the results once the work is divided into groups, so the
  // command refuses, and the check after this one makes sure that the refusal leaves no file.
  EXPECT_NE(Failure(modhost::RunCompute, withSource).find("computed in groups"), std::string::npos);
  EXPECT_FALSE(fs::exists(Path("both.csv")));
}

// Puts two good recordings, one of them in a subfolder, beside a damaged one and a text file, then
// runs the batch three times per job count: fresh, unchanged and forced.
TEST_F(Batch, ADamagedRecordingIsReportedAndTheOthersAreWrittenOnce) {
  fs::create_directories(Path("in/deeper"));
  fs::copy_file(modhost::DemoRecordingPath(), Path("in/a.edf"));
  fs::copy_file(modhost::DemoRecordingPath(), Path("in/deeper/b.edf"));
  // 300 bytes go past the fixed 256-byte EDF header but stop within the channel headers after it,
  // so the file is recognisably cut.
  WriteFile("in/bad.edf", Bytes("in/a.edf").substr(0, 300));
  WriteFile("in/notes.txt", "not a recording");
  // One recording after another, and side by side in worker processes.
  for (const char* jobs : {"1", "2"}) {
    SCOPED_TRACE(std::string(jobs) + " jobs");
    // Each job count gets its own output folder; with a shared one the second pass would find the
    // outputs already there and skip them.
    const std::string out = Path(std::string("out") + jobs);
    const std::vector<std::string> args = {Path("in"), "--recursive", "--output-dir",
                                           out,        "--name",      "{name}.{function}.csv",
                                           "--jobs",   jobs};
    // One failed recording makes the status 1 even though the others are written.
    EXPECT_EQ(Run(modhost::RunCompute, args), 1);
    const std::string first = Printed();
    EXPECT_NE(first.find("failed " + Path("in/bad.edf") + ": not a valid EDF"), std::string::npos)
        << first;
    EXPECT_TRUE(fs::exists(out + "/a.rms.csv"));
    EXPECT_TRUE(fs::exists(out + "/deeper/b.rms.csv"));
    EXPECT_FALSE(fs::exists(out + "/bad.rms.csv"));
    // Counts only the top level of the folder; b.rms.csv lies inside deeper and is not among the
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(out), fs::directory_iterator()), 2)
        << "a.rms.csv and the folder deeper, no temporary file";
    const auto written = fs::last_write_time(out + "/a.rms.csv");

    // The damaged recording fails again, so the status stays 1 although nothing is left to write.
    EXPECT_EQ(Run(modhost::RunCompute, args), 1);
    const std::string again = Printed();
    EXPECT_EQ(again.find("wrote"), std::string::npos) << again;
    EXPECT_NE(again.find("skipped"), std::string::npos) << again;
    // An unchanged time shows that the file was left alone, which equal bytes alone could not
    // show.
    EXPECT_EQ(fs::last_write_time(out + "/a.rms.csv"), written);

    std::vector<std::string> forced = args;
    forced.push_back("--force");
    EXPECT_EQ(Run(modhost::RunCompute, forced), 1);
    EXPECT_NE(Printed().find("wrote " + out + "/deeper/b.rms.csv"), std::string::npos);
  }
  EXPECT_EQ(Bytes("out1/a.rms.csv"), Bytes("out2/a.rms.csv"));
}

// A system that stops before its cache reaches the disk can leave a renamed output short: run
// again, the batch computes such an output again, says why, and skips the whole ones.
TEST_F(Batch, AnOutputLeftShortIsComputedAgain) {
  fs::create_directories(Path("in"));
  WriteCsv("in/a.csv");
  WriteCsv("in/b.csv");
  std::vector<std::string> args = {Path("in"), "--rate", "500", "--output-dir", Path("out")};
  // The option is given three times, so each recording gets an EDF, a CSV and a WAV output from
  // one run.
  for (const char* format : {"edf", "csv", "wav"}) {
    args.insert(args.end(), {"--name", std::string("{name}.{function}.") + format});
  }
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  const struct {
    const char* output;
    // The file is cut to this length; 0 leaves it present but empty.
    uintmax_t keep;  // bytes kept of it
    const char* why;
  } cases[] = {
      {"a.rms.edf", 0, "shorter than the 256-byte header"},
      {"a.rms.edf", 1000, "the file is truncated"},
      {"b.rms.csv", 0, "it is empty"},
      {"b.rms.csv", 100, "its last line is cut short"},
      {"b.rms.wav", 100, "its size is not the one its header gives"},
  };
  // The cases build on one another: each run repairs the output it finds cut, so a.rms.edf is
  // whole again before the second case cuts it to 1000 bytes.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.output) + " cut to " + std::to_string(c.keep) + " bytes");
    const std::string output = Path("out/") + c.output;
    const std::string whole = Bytes("out/" + std::string(c.output));
    const auto written = fs::last_write_time(output);
    fs::resize_file(output, c.keep);
    // Cutting the file changes its time. Putting the old time back leaves the length as the only
    // sign of damage, so the batch must look into the file and not just at its date.
    fs::last_write_time(output, written);
    ASSERT_EQ(Run(modhost::RunCompute, args), 0);
    const std::string again = Printed();
    EXPECT_NE(again.find("note: " + output + " is not whole ("), std::string::npos) << again;
    EXPECT_NE(again.find(c.why), std::string::npos) << again;
    // The repair must give the very bytes that were there before the cut.
    EXPECT_EQ(Bytes("out/" + std::string(c.output)), whole);
    EXPECT_NE(again.find("skipped"), std::string::npos) << "the other recording is whole";
  }
  // After all repairs a further run finds every output whole and writes nothing.
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  EXPECT_EQ(Printed().find("wrote"), std::string::npos) << Printed();
}

// With --gaps split an output is a file per stretch: run again, the batch skips the recording
// only when every one of them is there, newer and whole.
TEST_F(Batch, SplitOutputsAreSkippedOnlyWhenEveryStretchFileIsWhole) {
  fs::create_directories(Path("in"));
  fs::copy_file(modhost::DemoRecordingPath(), Path("in/demo.edf"));  // two stretches
  const std::vector<std::string> args = {Path("in"), "--output-dir",          Path("out"),
                                         "--name",   "{name}.{function}.csv", "--gaps",
                                         "split"};
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  // The stretch number goes before the extension: demo.rms.csv becomes demo.rms-2.csv for the
  // second stretch.
  const std::string second = Bytes("out/demo.rms-2.csv");
  ASSERT_FALSE(second.empty());
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  EXPECT_NE(Printed().find("skipped"), std::string::npos) << Printed();
  // Taken before any damage and used for the cut file, so that it still counts as newer than its
  // recording.
  const auto written = fs::last_write_time(Path("out/demo.rms-2.csv"));
  // The first pass removes the file and its run writes it anew, which gives the second pass a
  // whole file to cut.
  for (const char* damage : {"removed", "cut"}) {
    SCOPED_TRACE(damage);
    if (std::string(damage) == "removed") {
      fs::remove(Path("out/demo.rms-2.csv"));
    } else {
      fs::resize_file(Path("out/demo.rms-2.csv"), 10);
      fs::last_write_time(Path("out/demo.rms-2.csv"), written);
    }
    ASSERT_EQ(Run(modhost::RunCompute, args), 0);
    EXPECT_NE(Printed().find("wrote " + Path("out/demo.rms-2.csv")), std::string::npos)
        << Printed();
    // A missing file and a short one both end in the same bytes as the first run gave.
    EXPECT_EQ(Bytes("out/demo.rms-2.csv"), second);
  }
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  EXPECT_EQ(Printed().find("wrote"), std::string::npos) << Printed();
}

// Searches a folder recursively while the outputs go into a subfolder of it, first on a fresh
// folder and then with --force, when an output is already lying there.
TEST_F(Batch, AnOutputFolderInsideTheSearchedFolderIsNotSearched) {
  fs::create_directories(Path("in"));
  WriteCsv("in/a.csv");
  // Named by another spelling than the one searched: the folders are compared as files.
  const std::vector<std::string> args = {Path("in"), "--recursive",          "--rate",
                                         "500",      "--output-dir",         Path("./in/computed"),
                                         "--name",   "{name}.{function}.csv"};
  for (const char* force : {"", "--force"}) {
    SCOPED_TRACE(force);
    std::vector<std::string> run = args;
    // The empty entry stands for no option: an empty word is not passed on.
    if (*force) run.push_back(force);
    ASSERT_EQ(Run(modhost::RunCompute, run), 0);
    // The two spaces after the name match a row of the table, where columns are padded, and not a
    // message that merely mentions the file.
    EXPECT_EQ(Printed().find("a.rms.csv  "), std::string::npos) << Printed();
    // An output taken for a recording would have been computed in its turn and would add a second
    // entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("in/computed")), fs::directory_iterator()),
              1);
  }
}

// Places seven links with a recording's extension beside one real recording and expects them
// neither to fail the batch nor to yield outputs, with and without --recursive.
TEST_F(Batch, LinksToNothingInTheSearchedFolderAreLeftOutWhereverTheyAreListed) {
  fs::create_directories(Path("in"));
  WriteCsv("in/a.csv");
  // Several, so that one of them is likely listed last, whatever the folder's order.
  for (const char* name : {"b", "c", "d", "e", "f", "g", "h"}) {
    // The target "gone" is never created, so each link exists as a folder entry but leads nowhere.
    fs::create_symlink(Path("gone"), Path(std::string("in/") + name + ".csv"));
  }
  for (const char* recursive : {"", "--recursive"}) {
    SCOPED_TRACE(recursive);
    // Both passes write into the same folder, so --force makes the second one compute again
    // instead of skipping.
    std::vector<std::string> args = {Path("in"), "--rate",       "500",
                                     "--force",  "--output-dir", Path("o")};
    if (*recursive) args.push_back(recursive);
    ASSERT_EQ(Run(modhost::RunCompute, args), 0) << Printed();
    EXPECT_EQ(std::distance(fs::directory_iterator(Path("o")), fs::directory_iterator()), 1);
  }
}

TEST_F(Batch, TheTableShowsALongPathWholeWithItsResult) {
  // 240 characters make the path far wider than a usual table column while staying below the 255
  // that common file systems allow for one name.
  const std::string folder = "in/" + std::string(240, 'x');
  fs::create_directories(Path(folder));
  WriteCsv(folder + "/a.csv");
  ASSERT_EQ(Run(modhost::RunCompute,
                {Path("in"), "--recursive", "--rate", "500", "--output-dir", Path("o")}),
            0);
  // The table starts at its heading "file "; the text printed before it is dropped.
  const std::string table = Printed().substr(Printed().find("file "));
  EXPECT_NE(table.find("channels       samples       time  result\n"), std::string::npos) << table;
  // The numbers are right-aligned under their headings. The count is 1 although the CSV has three
  // channels, as no --source is given.
  EXPECT_NE(table.find(Path(folder + "/a.csv") + "         1           900"), std::string::npos)
      << table;
  EXPECT_NE(table.find("  ok\n"), std::string::npos) << table;
}

// Writes the outputs beside the recordings, then runs again without and with --force; the folder
// must still hold the same four files.
TEST_F(Batch, OutputsWrittenIntoTheSearchedFolderAreNotTakenForRecordingsNextTime) {
  fs::create_directories(Path("in"));
  WriteCsv("in/a.csv");
  WriteCsv("in/b.csv");
  // The output folder is the folder searched, named by another spelling.
  const std::vector<std::string> args = {Path("in"), "--rate", "500", "--output-dir", Path("in/.")};
  const std::vector<std::string> written = {"a.csv", "a.rms.csv", "b.csv", "b.rms.csv"};
  ASSERT_EQ(Run(modhost::RunCompute, args), 0);
  // On the first run no output exists yet, so there is nothing to leave out.
  EXPECT_EQ(Printed().find("left out"), std::string::npos) << Printed();
  const auto made = fs::last_write_time(Path("in/a.rms.csv"));
  for (const char* force : {"", "--force"}) {
    SCOPED_TRACE(force);
    std::vector<std::string> again = args;
    if (*force) again.push_back(force);
    ASSERT_EQ(Run(modhost::RunCompute, again), 0);
    const std::string printed = Printed();
    // The two files are a.rms.csv and b.rms.csv, which the search finds but which are the outputs
    // for a.csv and b.csv.
    EXPECT_NE(printed.find("note: 2 files found in the folders are left out: this batch writes "
                           "them from another recording"),
              std::string::npos)
        << printed;
    EXPECT_EQ(printed.find("a.rms.csv  "), std::string::npos) << "not a row of the table";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path("in"))) {
      names.push_back(entry.path().filename().string());
    }
    // A directory is listed in no fixed order, so the names are sorted before they are compared.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, written);
  }
  EXPECT_NE(fs::last_write_time(Path("in/a.rms.csv")), made) << "--force wrote it again";
  // Named on the command line, an output of another recording is refused, not dropped.
  const std::vector<std::string> named = {Path("in/a.rms.csv"), Path("in"), "--rate", "500",
                                          "--output-dir",       Path("in")};
  // The search of the folder also finds a.csv, whose output would be in/a.rms.csv, the very file
  // named as an input.
  EXPECT_NE(Failure(modhost::RunCompute, named).find("is the input " + Path("in/a.rms.csv")),
            std::string::npos);
}

// Stops a batch of two between its recordings and checks the message, the files and the table. The
// command is called directly, with its own context, so that the test can supply the progress sink
// that asks for the stop.
TEST_F(Batch, AStoppedBatchSaysWhichOutputsItKept) {
  WriteCsv("a.csv");
  WriteCsv("b.csv");
  // Ctrl-C as the second recording opens.
  struct Stopper : modhost::ProgressSink {
    void advance(const std::string& what, size_t, size_t) override {
      // This only records the request; the command ends later by throwing modhost::Aborted.
      if (what.find("b.csv") != std::string::npos) modhost::RequestAbort();
    }
    void busy(hostkit::BusyEvent, int32_t) override {}
    void finish() override {}
  } stopper;
  std::ostringstream printed;
  modhost::CommandContext context{printed, stopper};
  try {
    // With one job the recordings are taken one after another, so a.csv is finished when the name
    // b.csv first appears.
    modhost::RunCompute(
        {Path("a.csv"), Path("b.csv"), "--rate", "500", "--output-dir", Path("o"), "--jobs", "1"},
        context);
    // Reached only if the command returns normally, which would mean that the request was ignored.
    ADD_FAILURE() << "the batch was not stopped";
  } catch (const modhost::Aborted& stopped) {
    EXPECT_STREQ(stopped.what(),
                 "stopped by the user; the outputs of the 1 recording marked ok were written and "
                 "kept, the others not");
  }
  EXPECT_TRUE(fs::exists(Path("o/a.rms.csv")));
  EXPECT_FALSE(fs::exists(Path("o/b.rms.csv")));
  // The table is printed even when the batch is stopped, with a result for both recordings.
  const std::string table = printed.str().substr(printed.str().find("file "));
  EXPECT_NE(table.find(Path("a.csv")), std::string::npos) << table;
  EXPECT_NE(table.find("  ok\n"), std::string::npos) << table;
  EXPECT_NE(table.find(Path("b.csv")), std::string::npos) << table;
  EXPECT_NE(table.find("stopped: not written\n"), std::string::npos) << table;
}

// Collects option sets that must be refused, each with a part of the message that it must give.
TEST_F(Batch, ManyRecordingsNeedAnOutputFolder) {
  WriteCsv("a.csv");
  WriteCsv("b.csv");
  const struct {
    std::vector<std::string> args;
    std::string reason;
  } cases[] = {
      {{Path("a.csv"), Path("b.csv"), "--rate", "500", "--output", Path("x.csv")},
       "need --output-dir"},
      {{Path("a.csv"), "--rate", "500", "--output-dir", Path("o"), "--output", Path("x.csv")},
       "not both"},
      {{Path("a.csv"), "--rate", "500", "--output-dir", Path("o"), "--name", "../{name}.csv"},
       "a file name inside --output-dir"},
      {{Path("a.csv"), "--rate", "500", "--output-dir", Path("o"), "--name", "{name}.{bogus}.csv"},
       "unknown field {bogus} in \"{name}.{bogus}.csv\"; the fields are {name}, {function} and "
       "{ext}"},
      {{Path("a.csv"), "--rate", "500", "--jobs", "0", "--output", Path("x.csv")},
       "--jobs needs a whole number"},
      // Two recordings or two names writing one file: refused before any is read.
      {{Path("a.csv"), Path("b.csv"), "--rate", "500", "--output-dir", Path("o"), "--name",
        "x.csv"},
       Path("o") + "/x.csv: would be written for both " + Path("a.csv") + " and " + Path("b.csv")},
      {{Path("a.csv"), Path("a.csv"), "--rate", "500", "--output-dir", Path("o")},
       Path("o") + "/a.rms.csv: would be written for both " + Path("a.csv") + " and " +
           Path("a.csv")},
      {{Path("a.csv"), "--rate", "500", "--output-dir", Path("o"), "--name", "x.csv", "--name",
        "x.csv"},
       "is the same file as the output"},
      {{Path("a.csv"), Path("b.csv"), "--rate", "500", "--output-dir", Path("o/.."), "--name",
        "b.csv"},
       "/b.csv: is the input " + Path("b.csv")},
  };
  for (const auto& c : cases) {
    const std::string reason = Failure(modhost::RunCompute, c.args);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
  }
  // Checked once after all cases: no refusal may create the output folder, not even the last case,
  // which names it in "o/..".
  EXPECT_FALSE(fs::exists(Path("o")));
}

// The expected sizes follow from the largest share, sources divided by jobs and rounded up, and
// then the fewest shares of that size: 16 sources in 15 jobs give shares of 2, so 8 processes and
// not 15.
TEST(WorkerShares, AreAsEvenAsTheJobsMakeThemInTheFewestProcesses) {
  struct Case {
    size_t sources;
    size_t jobs;
    std::vector<size_t> sizes;
  };
  // The edges are here too: more jobs than sources gives one source each, 0 jobs gives one share
  // with everything, and 0 sources gives one empty share.
  const std::vector<Case> cases = {
      {16, 8, std::vector<size_t>(8, 2)},
      {16, 15, std::vector<size_t>(8, 2)},
      {16, 16, std::vector<size_t>(16, 1)},
      {20, 3, {7, 7, 6}},
      {5, 8, std::vector<size_t>(5, 1)},
      {3, 0, {3}},
      {0, 4, {0}},
  };
  for (const Case& c : cases) {
    const std::vector<std::vector<size_t>> shares = modhost::SplitEvenly(c.sources, c.jobs);
    std::vector<size_t> sizes;
    // The source number expected next, carried across the shares: for 20 in 3 they must hold 0 to
    // 6, 7 to 13 and 14 to 19, without a gap or a repeat.
    size_t next = 0;
    for (const std::vector<size_t>& share : shares) {
      sizes.push_back(share.size());
      for (size_t source : share) EXPECT_EQ(source, next++) << c.sources << " in " << c.jobs;
    }
    // Catches sources missing at the end, which the check inside the loop cannot notice.
    EXPECT_EQ(next, c.sources);
    EXPECT_EQ(sizes, c.sizes) << c.sources << " sources in " << c.jobs << " jobs";
  }
}

}  // namespace
