// What a spool gives back is never what someone still reads: releasing floats that begin and
// end inside pages leaves every float outside them as it was.
#include <numeric>

#include "cli_fixture.h"
#include "io/sample_spool.h"

namespace {

class Spool : public CliTest {};

TEST_F(Spool, ReleasingFloatsKeepsEveryFloatBesideThem) {
  modhost::SampleSpool spool(Path("out.edf"), "out.edf");
  std::vector<float> appended(20000);
  std::iota(appended.begin(), appended.end(), 1.0f);
  float* to = spool.reserve(appended.size());
  std::copy(appended.begin(), appended.end(), to);
  spool.commit(appended.size());
  spool.flush();
  // Each released span starts and ends part-way through a page.
  const std::pair<uint64_t, uint64_t> released[] = {{1001, 3000}, {4999, 1}, {7000, 9001}};
  for (const auto& [first, count] : released) spool.release(first, count);
  std::vector<float> back(appended.size());
  spool.read(0, back);
  for (size_t i = 0; i < back.size(); ++i) {
    bool inside = false;
    for (const auto& [first, count] : released) inside |= i >= first && i < first + count;
    if (!inside) {
      ASSERT_EQ(back[i], appended[i]) << "float " << i;
    }
  }
  EXPECT_EQ(Files(), std::vector<std::string>{}) << "the spool's file has no name";
}

}  // namespace
