// What stands between modhost and a lost file: outputs that would write over an input or over
// each other, or that cannot be made, are refused before anything is read; a write that fails
// leaves the previous file as it was; a stop signal removes the unfinished files and ends the
// run with 128 + the signal's number.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "cli_fixture.h"
#include "io/output_stream.h"
#include "io/pending_file.h"

namespace {

using modhost::RunCompute;

class OutputSafety : public CliTest {
 protected:
  OutputSafety() {
    std::string rows = "x\n";
    for (int i = 0; i < 2000; ++i) rows += std::to_string(i % 17) + "\n";
    WriteFile("in.csv", rows);
  }
  std::string Bytes(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  }

  // Runs `body` in a child process and answers its wait status.
  static int InChild(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child == 0) _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return status;
  }
};

TEST_F(OutputSafety, OutputsThatWouldWriteOverAFileOrCannotBeMadeAreRefusedFirst) {
  const std::string in = Path("in.csv");
  const std::string before = Bytes("in.csv");
  ASSERT_EQ(symlink(in.c_str(), Path("link.csv").c_str()), 0);
  ASSERT_EQ(link(in.c_str(), Path("hard.csv").c_str()), 0);
  std::filesystem::create_directory(Path("folder.csv"));
  ASSERT_EQ(mkfifo(Path("fifo.csv").c_str(), 0600), 0);
  const std::string elsewhere = Path("sub/../in.csv");
  std::filesystem::create_directory(Path("sub"));
  const struct {
    std::vector<std::string> outputs;
    std::string reason;
  } cases[] = {
      {{in}, "is the input"},
      {{elsewhere}, "is the input"},
      {{Path("link.csv")}, "is the input"},
      {{Path("hard.csv")}, "is the input"},
      {{Path("a.csv"), Path("sub/../a.csv")}, "is the same file as the output"},
      {{Path("folder.csv")}, "folder.csv: is a folder"},
      {{Path("fifo.csv")}, "fifo.csv: is a FIFO"},
      {{Path("missing/out.csv")}, "the folder " + Path("missing") + " does not exist"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {in, "--rate", "100"};
    for (const std::string& output : c.outputs) args.insert(args.end(), {"--output", output});
    const std::string reason = Failure(RunCompute, args);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(Bytes("in.csv"), before);
  }
  // Checked before the input is read: a missing input is not what is reported.
  EXPECT_NE(Failure(RunCompute, {Path("none.csv"), "--rate", "100", "--output", Path("folder.csv")})
                .find("is a folder"),
            std::string::npos);
  EXPECT_EQ(Files(), (std::vector<std::string>{"fifo.csv", "folder.csv", "hard.csv", "in.csv",
                                               "link.csv", "sub"}));
}

TEST_F(OutputSafety, AFailedWriteLeavesThePreviousFileAndNoPartialOne) {
  // Three channels, the second with a not-a-number, which EDF cannot store.
  std::string rows = "x,y,z\n";
  for (int i = 0; i < 2000; ++i) {
    rows += std::to_string(i % 17) + (i == 1500 ? ",nan" : ",1") + ",2\n";
  }
  WriteFile("three.csv", rows);
  struct Case {
    std::string output;
    const char* jobs;    // with 2, the workers write the EDF file themselves
    const char* second;  // the second source
    bool full;           // every write beyond 4 kB fails with EFBIG, as on a full disk
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"out.csv", "1", "3", true, ": cannot write"},
#ifdef MODHOST_NATIVE_FEATURES
      {"out.edf", "2", "3", true, ": cannot keep the samples until the file is written"},
      {"out.edf", "2", "2", false, ": channel \"RMS of y\" holds the value nan"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.output + " in " + c.jobs + " jobs");
    WriteFile(c.output, "the previous output\n");
    const int status = InChild([&] {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{4096, 4096};
      if (c.full) setrlimit(RLIMIT_FSIZE, &limit);
      try {
        Run(RunCompute, {Path("three.csv"), "--rate", "100", "--source", "1", "--source", c.second,
                         "--jobs", c.jobs, "--output", Path(c.output)});
      } catch (const modhost::CliError& error) {
        const std::string reason = error.what();
        return reason.find(Path(c.output) + c.reason) == 0 ? 3 : 4;
      }
      return 5;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the failure is reported, naming the output";
    EXPECT_EQ(Bytes(c.output), "the previous output\n");
    EXPECT_EQ(Files(), (std::vector<std::string>{"in.csv", c.output, "three.csv"}));
    std::filesystem::remove(Path(c.output));
  }

  // Nothing written to a fresh stream is no write at all.
  modhost::OutputStream empty(Path("empty.csv"));
  empty.write("");
  empty.close();
  EXPECT_EQ(Bytes("empty.csv"), "");

  modhost::OutputStream full("/dev/full");
  full.write("a few bytes");
  try {
    full.close();
    ADD_FAILURE() << "a write to a full device was taken";
  } catch (const modhost::CliError& error) {
    EXPECT_NE(std::string(error.what()).find(std::strerror(ENOSPC)), std::string::npos)
        << error.what();
  }
}

TEST_F(OutputSafety, StopSignalsRemoveUnfinishedFilesAndExitWith128PlusTheSignal) {
  for (const auto& [stop, exitStatus] : {std::pair{SIGINT, 130}, {SIGHUP, 129}, {SIGTERM, 143}}) {
    // The first signal stops the run, which removes its own unfinished files.
    int status = InChild([&, stop = stop] {
      modhost::InstallAbortHandlers();
      raise(stop);
      try {
        Run(RunCompute, {Path("in.csv"), "--rate", "100", "--output", Path("out.csv")});
      } catch (const modhost::Aborted&) {
        return modhost::AbortExitStatus();
      }
      return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), exitStatus) << strsignal(stop);
    EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"}) << strsignal(stop);

    // A second one ends the program at once, and still removes them.
    status = InChild([&, stop = stop] {
      modhost::InstallAbortHandlers();
      modhost::PendingFile pending(Path("out.edf"));
      raise(stop);
      raise(stop);
      return 1;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), exitStatus) << strsignal(stop);
    EXPECT_EQ(Files(), std::vector<std::string>{"in.csv"}) << strsignal(stop);
  }
}

}  // namespace
