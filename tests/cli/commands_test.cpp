// The commands on EDF recordings with the real module: demo in a fresh folder, compute through
// EDF+ and back, sample against compute, plot, info, and the runs that must leave nothing.
#include <cairo.h>
#include <edflib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <sstream>

#include "cli_fixture.h"
#include "commands/build_paths.h"
#include "edf_bytes.h"
#include "engine/open_files.h"
#include "hostkit/host.h"
#include "io/csv_format.h"
#include "io/edf_formats.h"

namespace {

using modhost::Recording;

// Fixture for the command tests: it adds a recording whose channels differ in rate and whose time
// has a gap, so that one input exercises channel choice, stretches and blocks.
class Commands : public CliTest {
 protected:
  // An EDF+D of two 200 Hz channels and one 10 Hz channel, two stretches of 2 s and 1 s.
  void WriteMixedRates(const std::string& name) {
    TestEdf edf;
    edf.reserved = "EDF+D";
    // A record holds one second, so samples per record equal the rate in Hz. The physical range of
    // 20 over 65535 digital steps makes one step about 0.0003; the digital peak of 20000 reads as
    // about 6.1 mV. The annotation signal's 8 samples are 16 bytes, the size that Tal must fill
    // below.
    edf.signals = {{"EMG", "mV", "-10", "10", "-32768", "32767", "200"},
                   {"ECG", "mV", "-10", "10", "-32768", "32767", "200"},
                   {"Temp", "degC", "-10", "10", "-32768", "32767", "10"},
                   {"EDF Annotations", "", "-1", "1", "-32768", "32767", "8"}};
    // Counts on across records, so the sine keeps its phase from one record to the next, even over
    // the gap.
    int n = 0;
    // Records at 0 s and 1 s touch and make the first stretch, 400 samples at 200 Hz. The one at 4
    // s follows a gap of 2 s and makes the second, 200 samples.
    for (const char* onset : {"+0", "+1", "+4"}) {
      std::vector<int> fast(200), slow(10);
      for (int& v : fast) v = int(20000 * std::sin(0.07 * n++));
      for (int& v : slow) v = 100;
      // The parts must follow the order and sizes of the signals above, since nothing in a record
      // marks where a signal begins. EMG and ECG get the same samples.
      edf.records.push_back(Int16s(fast) + Int16s(fast) + Int16s(slow) + Tal(onset, 16));
    }
    WriteFile(name, edf.bytes());
  }
};

// Takes the printed list as the claim and checks it twice: against the folder's contents, then by
// computing one channel again through the host and comparing the floats.
TEST_F(Commands, DemoMakesEveryFileItListsAndItsRmsIsTheModules) {
  ASSERT_EQ(Run(modhost::RunDemo, {"--out", Path("demo")}), 0);
  std::istringstream printed(Printed());
  std::vector<std::string> listed;
  std::string line;
  bool table = false;
  while (std::getline(printed, line)) {
    // A listed name starts after two characters of indent and ends at the next space. Lines of two
    // characters or fewer, such as blank ones, are passed over.
    if (table && line.size() > 2) listed.push_back(line.substr(2, line.find(' ', 2) - 2));
    // Set after the line is looked at, so the "made in " line itself is not taken for a file name.
    table = table || line.rfind("made in ", 0) == 0;
  }
  ASSERT_EQ(listed.size(), 5u) << Printed();  // the two files, the plot, two dialogs
  std::vector<std::string> present;
  for (const auto& entry : std::filesystem::directory_iterator(Path("demo"))) {
    present.push_back(entry.path().filename().string());
    EXPECT_GT(entry.file_size(), 1000u) << entry.path();
  }
  // A directory iterator gives entries in no particular order, so both lists are sorted before
  // they are compared.
  std::sort(listed.begin(), listed.end());
  std::sort(present.begin(), present.end());
  EXPECT_EQ(present, listed) << "every file listed, and nothing else left behind";

  // RMS of EMG, 0.1 s moving and centred, computed through the host straight from the recording.
  const Recording recording = modhost::ReadEdf(modhost::DemoRecordingPath());
  // The rate is handed in for the CSV file; 1000 Hz matches the 0.001 s interval given to the host
  // below.
  const Recording made = modhost::ReadCsv(Path("demo/demo_computed.csv"), 1000);
  ASSERT_EQ(made.channels.size(), 5u);
  EXPECT_EQ(made.channels[3].label, "RMS of EMG");
  hostkit::Host host(std::make_unique<hostkit::Module>(modhost::DefaultModulePath()));
  host.assignExtensionRefs();
  hostkit::Document& doc = host.document();
  // The order of adding matters: the calls below address RMS, the second channel, as 2.
  doc.addChannel("EMG");
  doc.addChannel("RMS");
  ASSERT_TRUE(host.showFunction(2, hostkit::Function::RMS));
  host.applySetting(2, 8193, int16_t(1));
  host.applySetting(2, 8195, int16_t(3));  // the menu's 0.1 s
  host.applySetting(2, 8197, false);
  ASSERT_EQ(recording.stretches.size(), 2u);
  for (size_t s = 0; s < 2; ++s) {
    // Only the source samples are given. The block number that comes back is what computed() needs
    // to find this stretch's result.
    const int16_t block = doc.addStretch(0.001, {recording.stretches[s].samples[0]});
    // Compared with no tolerance, so the CSV text has to carry each float exactly.
    EXPECT_EQ(made.stretches[s].samples[3], host.computed(2, block)) << "stretch " << s;
  }
}

TEST_F(Commands, ComputeThroughEdfPlusGivesTheSameFloatsWithinResolution) {
  WriteMixedRates("in.edf");
  // One run writes both outputs, so any difference between them comes from the file formats and
  // not from the computation. The sources are named once by label and once by number.
  ASSERT_EQ(
      Run(modhost::RunCompute, {Path("in.edf"), "--source", "EMG", "--source", "2", "--function",
                                "noise", "--output-kind", "power", "--mode", "moving", "--window",
                                "0.05", "--output", Path("out.edf"), "--output", Path("out.csv")}),
      0);
  const Recording edf = modhost::ReadEdf(Path("out.edf"));
  const Recording csv = modhost::ReadCsv(Path("out.csv"), 200);
  const modhost::EdfHeader header = modhost::ReadEdfHeader(Path("out.edf"));
  EXPECT_TRUE(header.discontinuous);
  ASSERT_EQ(edf.channels.size(), 2u);
  EXPECT_EQ(edf.channels[0].label, "Noise of EMG");
  EXPECT_EQ(edf.channels[0].unit, "mV^2");
  ASSERT_EQ(edf.stretches.size(), 2u);
  EXPECT_EQ(edf.stretches[1].onset, 4);
  for (size_t c = 0; c < 2; ++c) {
    const modhost::EdfSignal& signal = header.signals[c];
    // EDF keeps 16-bit integers, so the physical range is cut into 65535 steps and a value may
    // move by a fraction of one. The range is read from each signal's own header; -10 to 10, for
    // example, would give about 0.0003.
    const double step = (signal.physicalMaximum - signal.physicalMinimum) / 65535;
    for (size_t s = 0; s < 2; ++s) {
      ASSERT_EQ(edf.stretches[s].samples[c].size(), csv.stretches[s].samples[c].size());
      for (size_t i = 0; i < csv.stretches[s].samples[c].size(); ++i) {
        ASSERT_NEAR(edf.stretches[s].samples[c][i], csv.stretches[s].samples[c][i], step);
      }
    }
  }
}

TEST_F(Commands, GapsSplitOfMoreStretchesThanTheSoftLimitOfOpenFilesIsWrittenWhole) {
  // Each file of a split output keeps files open until the run ends: 100 stretches need more
  // than a soft limit of 64, which modhost raises to the hard limit.
  std::string text = "a (mV)\n";
  // The blank line before every group but the first is what starts a new stretch; each has three
  // rows.
  for (int s = 0; s < 100; ++s) text += std::string(s ? "\n" : "") + "1\n2\n3\n";
  WriteFile("many.csv", text);
  // The run without raising must fail, which shows that 64 is really too few; only then does
  // success with raising prove anything. It goes first, so that its outputs cannot be confused
  // with those of the good run.
  for (const bool raise : {false, true}) {
    // Resource limits belong to a process, so lowering them in a child leaves the test program's
    // own limit alone.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      rlimit limit{};
      getrlimit(RLIMIT_NOFILE, &limit);
      // Status 3 tells the parent to skip, as the hard limit leaves too little room to raise into.
      if (limit.rlim_max < 256) _exit(3);
      // Only the soft limit drops. The hard one stays, since an ordinary process could not raise
      // it again.
      limit.rlim_cur = 64;
      setrlimit(RLIMIT_NOFILE, &limit);
      if (raise) modhost::AllowTheMostOpenFiles();
      try {
        // _exit skips destructors. A normal return would let the child's copy of the fixture
        // remove the folder that the parent still uses, and would carry on with the remaining
        // tests.
        _exit(Run(modhost::RunCompute, {Path("many.csv"), "--rate", "100", "--gaps", "split",
                                        "--output", Path("part.edf")}));
      } catch (...) {
        _exit(1);
      }
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3) GTEST_SKIP() << "the hard limit on open files is below 256";
    EXPECT_EQ(WEXITSTATUS(status) == 0, raise) << (raise ? "raised" : "at 64");
    EXPECT_EQ(std::filesystem::exists(Path("part-100.edf")), raise);
    EXPECT_EQ(std::filesystem::exists(Path("part-1.edf")), raise) << "a failed run left an output";
  }
}

TEST_F(Commands, GapsSplitWritesOneEdfPlusCPerStretchThatEdflibOpensWithTheGivenIdentity) {
  WriteMixedRates("in.edf");
  // Without --gaps split both stretches go into one file, 400 + 200 = 600 samples, and the printed
  // note must point to the option.
  ASSERT_EQ(Run(modhost::RunCompute, {Path("in.edf"), "--output", Path("out.edf")}), 0);
  EXPECT_NE(Printed().find("2 stretches, 600 samples each; EDF+D, which many viewers do not read "
                           "(they read EDF+C): --gaps split writes one EDF+C file per stretch"),
            std::string::npos)
      << Printed();
  ASSERT_EQ(Run(modhost::RunCompute,
                {Path("in.edf"), "--gaps", "split", "--output", Path("part.edf"), "--output",
                 Path("part.csv"), "--start-date", "2024-03-02", "--start-time", "10:11:12",
                 "--patient", "Jane Doe", "--recording-id", "night 2"}),
            0);
  EXPECT_NE(Printed().find("wrote " + Path("part-2.edf") +
                           ": 1 channel, 1 stretch, 200 samples "
                           "each\n  note: the stretch begins 4 s from the start"),
            std::string::npos)
      << Printed();
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.edf", "out.edf", "part-1.csv", "part-1.edf",
                                               "part-2.csv", "part-2.edf"}));
  // The start time of 10:11:12 moves on by each stretch's onset: 12 + 0 = 12 s for the first part
  // and 12 + 4 = 16 s for the second.
  const struct {
    const char* name;
    int second;
    size_t samples;
  } parts[] = {{"part-1.edf", 12, 400}, {"part-2.edf", 16, 200}};
  for (const auto& part : parts) {
    edf_hdr_struct header{};
    ASSERT_EQ(edfopen_file_readonly(Path(part.name).c_str(), &header, EDFLIB_READ_ALL_ANNOTATIONS),
              0)
        << part.name;
    EXPECT_EQ(header.filetype, EDFLIB_FILETYPE_EDFPLUS);
    EXPECT_EQ(header.startdate_year, 2024);
    EXPECT_EQ(header.starttime_second, part.second) << part.name;
    EXPECT_EQ(std::string(header.patient_name), "Jane Doe");
    EXPECT_EQ(header.signalparam[0].smp_in_file, (long long)part.samples) << part.name;
    edfclose_file(header.handle);
  }
  EXPECT_EQ(modhost::ReadCsv(Path("part-2.csv"), 200).stretches.at(0).samples.at(0).size(), 200u);
}

TEST_F(Commands, SamplingGivesWhatTrailingMovingWindowsGiveOverRecordedData) {
  WriteMixedRates("in.edf");
  // The result must not depend on how many samples arrive at a time. 333 does not divide the 400
  // samples of the first stretch, so a run ends in its middle; the empty string leaves the option
  // out.
  for (const char* runLength : {"1", "333", ""}) {
    std::vector<std::string> sample = {Path("in.edf"), "--mode",   "moving",           "--window",
                                       "0.04",         "--output", Path("sampled.csv")};
    if (*runLength) sample.insert(sample.end(), {"--run-length", runLength});
    ASSERT_EQ(Run(modhost::RunSample, sample), 0);
    // Trailing windows are the ones to compare with, because sampling has no later samples to look
    // at. At 200 Hz, 0.04 s is 8 samples.
    ASSERT_EQ(Run(modhost::RunCompute, {Path("in.edf"), "--mode", "moving", "--align", "trailing",
                                        "--window", "0.04", "--output", Path("recorded.csv")}),
              0);
    const Recording sampled = modhost::ReadCsv(Path("sampled.csv"), 200);
    const Recording recorded = modhost::ReadCsv(Path("recorded.csv"), 200);
    ASSERT_EQ(sampled.stretches.size(), 2u);
    for (size_t s = 0; s < 2; ++s) {
      const auto& a = sampled.stretches[s].samples[0];
      const auto& b = recorded.stretches[s].samples[0];
      ASSERT_EQ(a.size(), b.size());
      for (size_t i = 0; i < a.size(); ++i) ASSERT_NEAR(a[i], b[i], 1e-4) << runLength << " " << i;
    }
  }
}

TEST_F(Commands, ChannelsOfAnotherRateAreLeftOutOrRefused) {
  WriteMixedRates("in.edf");
  ASSERT_EQ(Run(modhost::RunCompute, {Path("in.edf"), "--channels", "all", "--with-source",
                                      "--output", Path("out.csv")}),
            0);
  EXPECT_NE(Printed().find("channel 3 (Temp) is left out"), std::string::npos) << Printed();
  // The three are EMG, ECG and the one computed channel.
  EXPECT_EQ(modhost::ReadCsv(Path("out.csv"), 200).channels.size(), 3u);
  // Temp is only left out when "all" brings it in; asked for by name beside a channel of another
  // rate, it makes the run fail, and the reason lists both rates.
  const std::string reason =
      Failure(modhost::RunCompute,
              {Path("in.edf"), "--source", "1", "--source", "Temp", "--output", Path("two.csv")});
  EXPECT_NE(reason.find("1 EMG 200 Hz, 3 Temp 10 Hz"), std::string::npos) << reason;
}

TEST_F(Commands, PlotDrawsOneRowPerChannelInPngAndSvg) {
  WriteMixedRates("in.edf");
  ASSERT_EQ(Run(modhost::RunPlot, {Path("in.edf"), "--source", "1", "--source", "2", "--picture",
                                   Path("p.png"), "--from", "0.5", "--to", "4.5"}),
            0);
  cairo_surface_t* png = cairo_image_surface_create_from_png(Path("p.png").c_str());
  ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
  // The height of a picture with one row of 164. Each further row adds 164, so four rows give 228
  // + 492 = 720.
  const int oneRow = 16 + 164 + 48;
  EXPECT_EQ(cairo_image_surface_get_height(png), oneRow + 3 * 164)
      << "two sources and two computed";
  cairo_surface_destroy(png);
  ASSERT_EQ(Run(modhost::RunCompute, {Path("in.edf"), "--picture", Path("p.svg")}), 0);
  std::ifstream svg(Path("p.svg"));
  std::string head(200, '\0');
  svg.read(head.data(), 200);
  EXPECT_NE(head.find("<svg"), std::string::npos);
  const std::string reason = Failure(
      modhost::RunPlot, {Path("in.edf"), "--picture", Path("q.png"), "--from", "3", "--to", "2"});
  EXPECT_NE(reason.find("time range is empty"), std::string::npos) << reason;
  // Ranges after the end, before the start, and from exactly the end: the last record runs from 4
  // to 5 s, so 5 to 9 shares no time with the recording.
  for (const auto& [from, to] : {std::pair{"1000", "2000"}, {"-20", "-10"}, {"5", "9"}}) {
    // Any busy call fails the test, which proves that the range is refused before the module
    // starts to compute.
    progress_.onBusy = [](hostkit::BusyEvent) { ADD_FAILURE() << "computed before refusing"; };
    const std::string outside = Failure(
        modhost::RunPlot, {Path("in.edf"), "--picture", Path("q.png"), "--from", from, "--to", to});
    EXPECT_NE(outside.find("lies outside the recording, which runs from 0 to 5 s"),
              std::string::npos)
        << outside;
  }
  progress_.onBusy = nullptr;
  EXPECT_EQ(Files(), (std::vector<std::string>{"in.edf", "p.png", "p.svg"}));
}

TEST_F(Commands, InfoTellsChannelsRatesStretchesAndBlocks) {
  WriteMixedRates("in.edf");
  // With blocks of 150 samples, 400 samples take 3 blocks (150, 150, 100) and 200 take 2, while
  // the 20 and 10 samples of Temp fit in one.
  ASSERT_EQ(Run(modhost::RunInfo, {Path("in.edf"), "--block-length", "150"}), 0);
  const std::string text = Printed();
  for (const char* expected : {"EDF+D (discontinuous), 3 channels, 2 stretches", "Temp", "degC",
                               "10 Hz", "20 at 10 Hz in 1 block; 400 at 200 Hz in 3 blocks",
                               "10 at 10 Hz in 1 block; 200 at 200 Hz in 2 blocks"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

TEST_F(Commands, FailedAndStoppedRunsLeaveNoFile) {
  WriteMixedRates("in.edf");
  // A header that declares no signals and no records, 256 bytes in all.
  std::string damaged = TestEdf{}.bytes();
  WriteFile("bad.edf", damaged);
  EXPECT_NE(
      Failure(modhost::RunCompute, {Path("bad.edf"), "--output", Path("out.edf")}).find("bad.edf"),
      std::string::npos);
  // The CSV output could be written, but WAV cannot hold two stretches. The whole run fails, and
  // the final check shows that out.csv was not left either.
  const std::string unwritable =
      Failure(modhost::RunCompute,
              {Path("in.edf"), "--output", Path("out.csv"), "--output", Path("out.wav")});
  EXPECT_EQ(unwritable.rfind(Path("out.wav") + ": WAV holds one stretch", 0), 0u) << unwritable;
  // Asks for the stop from inside the computation, when the run is already under way.
  progress_.onBusy = [](hostkit::BusyEvent) { modhost::RequestAbort(); };
  EXPECT_THROW(Run(modhost::RunCompute, {Path("in.edf"), "--mode", "moving", "--output",
                                         Path("out.edf"), "--picture", Path("out.png")}),
               modhost::Aborted);
  // The request outlasts the run that it stopped, so it is cleared before the next one.
  modhost::ClearAbortRequest();
  progress_.onBusy = nullptr;
  struct Stopper : modhost::ProgressSink {
    void advance(const std::string&, size_t done, size_t) override {
      // Waits until some samples are done, so that sampling is stopped midway and not before it
      // starts.
      if (done > 0) modhost::RequestAbort();
    }
    void busy(hostkit::BusyEvent, int32_t) override {}
    void finish() override {}
  } stopper;
  std::ostringstream printed;
  // Run() always passes progress_, so this context is built by hand to bring in the stopper.
  modhost::CommandContext context{printed, stopper};
  EXPECT_THROW(modhost::RunSample({Path("in.edf"), "--output", Path("out.csv")}, context),
               modhost::Aborted);
  // One check for all four runs above: only the two inputs remain.
  EXPECT_EQ(Files(), (std::vector<std::string>{"bad.edf", "in.edf"}));
}

}  // namespace
