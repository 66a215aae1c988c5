// Every output bit of both functions on long seeded documents and sampling sessions, through
// the real entries, against the hashes recorded from the arithmetic as it stands. A change of
// the arithmetic's code that changes any bit shows here; a deliberate change of results
// records new hashes. A NaN counts as NaN whatever its sign and payload: which NaN an
// operation on two NaN gives depends on the order of its operands, which the compiler may swap,
// and the builds (i386, optimised or not) already differ there.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "abi/settings.h"
#include "module_host.h"

namespace {

using hostkit::Function;
using hostkit::MakeScaling;

constexpr double kInterval = 0.001;

// FNV-1a over the bits of each value, in order, every NaN as the same one.
class BitHash {
 public:
  void Add(float v) {
    uint32_t bits = 0x7FC00000;
    if (!std::isnan(v)) std::memcpy(&bits, &v, sizeof bits);
    for (int k = 0; k < 4; ++k) {
      hash_ ^= (bits >> (8 * k)) & 0xFF;
      hash_ *= 0x100000001B3ull;
    }
  }
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// Samples in [-1, 1) with now and then a large one, from the generator's bits alone so that
// every build sees the same values. NaN and infinities come in the first 6000 samples of every
// 40000, so that the largest windows also run long over finite data and see them enter and
// leave.
class Signal {
 public:
  explicit Signal(uint32_t seed) : random_(seed) {}
  float Next() {
    const bool withNonFinite = count_++ % 40000 < 6000;
    const uint32_t kind = random_() % 1000;
    if (withNonFinite && kind == 0) return std::numeric_limits<float>::quiet_NaN();
    if (withNonFinite && kind == 1) return std::numeric_limits<float>::infinity();
    if (withNonFinite && kind == 2) return -std::numeric_limits<float>::infinity();
    const float unit = float(random_() >> 8) * 0x1p-23f - 1.0f;
    return kind < 10 ? unit * 1000.0f : unit;
  }
  uint32_t Below(uint32_t bound) { return random_() % bound; }

 private:
  std::mt19937 random_;
  uint32_t count_ = 0;
};

struct Case {
  Function function;
  bool blockMode;
  bool power;  // Noise's output kind
  int32_t n;   // window in samples
  bool offset;
};

std::string NameOf(const Case& c) {
  std::string s = c.function == Function::RMS ? "RMS" : (c.power ? "Noise power" : "Noise SD");
  s += c.blockMode ? " block" : " moving";
  s += " window " + std::to_string(c.n);
  s += c.offset ? " offset" : " no offset";
  return s;
}

// Channel 1 the source, channel 2 the function reading it.
void ShowFunction(hostkit::Host& host, const Case& c) {
  ASSERT_TRUE(host.showFunction(2, c.function));
  host.applySetting(2, kSetSource, int16_t(1));
  host.applySetting(2, kSetWindowChoice, int16_t(9));
  host.applySetting(2, kSetCustomSeconds, c.n * kInterval);
  host.applySetting(2, kSetBlockMode, c.blockMode);
  if (c.function == Function::Noise) host.applySetting(2, kSetOutputKind, int16_t(c.power));
}

void AddSourceChannel(hostkit::Document& doc, const Case& c) {
  doc.addChannel("Source");
  doc.addChannel("Function");
  // offset / (scale * secondScale) = -0.375 data units; Noise scales its values by 1.5.
  doc.setDefaultScaling(1, MakeScaling(c.offset ? -1.125 : 0.0, 1.5, "V", 2.0));
}

// Stretches of several lengths and block lengths: one past the largest window in full blocks,
// mid-sized ones, short blocks, and a stretch shorter than most windows.
struct StretchShape {
  int32_t length;
  int32_t blockLength;  // 0: random lengths of 1..300 per stretch
};
constexpr StretchShape kStretches[] = {{70001, 32767}, {12345, 1000}, {2500, 0}, {37, 8}, {3, 1}};

// Both alignments: each block in full, then a part of each block, into output blocks that hold
// a fill value, hashed whole.
uint64_t RecordedHash(const Case& c, uint32_t seed) {
  hostkit::Host host(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH));
  host.assignExtensionRefs();
  hostkit::Document& doc = host.document();
  AddSourceChannel(doc, c);
  Signal signal(seed);
  std::vector<int16_t> blocks;
  for (const StretchShape& shape : kStretches) {
    std::vector<float> x(size_t(shape.length));
    for (float& v : x) v = signal.Next();
    const int32_t blockLength =
        shape.blockLength > 0 ? shape.blockLength : int32_t(1 + signal.Below(300));
    const int16_t first =
        doc.addStretch(kInterval, {x, std::vector<float>(x.size(), 0.0f)}, blockLength);
    for (int16_t b : doc.stretchBlocks(first)) blocks.push_back(b);
  }
  ShowFunction(host, c);
  BitHash hash;
  for (bool trailing : {false, true}) {
    for (bool part : {false, true}) {
      for (int16_t b : blocks) {
        const int32_t length = doc.blockLength(b);
        int32_t start = 0;
        int32_t end = length;
        if (part) {
          start = int32_t(signal.Below(uint32_t(length)));
          end = start + 1 + int32_t(signal.Below(uint32_t(length - start)));
        }
        Handle output = NewHandle(length * int32_t(sizeof(float)));
        float* out = reinterpret_cast<float*>(*output);
        std::fill(out, out + length, -999.0f);
        SelectorParams p{};
        p.computeRecorded = {doc.shown(2)->settings, doc.rawData(2, b), output,  0, b,
                             int16_t(start),         int16_t(end),      trailing};
        host.call(c.function, kSelComputeRecorded, p);
        for (int32_t i = 0; i < length; ++i) hash.Add(out[i]);
        DisposeHandle(output);
      }
    }
  }
  for (const std::string& breach : host.breaches()) ADD_FAILURE() << breach;
  return hash.value();
}

// One session of 150000 samples in runs of random length through circular buffers, with a
// stop and a new start two thirds of the way.
uint64_t SamplingHash(const Case& c, uint32_t seed) {
  hostkit::Host host(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH));
  host.assignExtensionRefs();
  hostkit::Document& doc = host.document();
  AddSourceChannel(doc, c);
  doc.setSamplingBlock(kInterval);
  ShowFunction(host, c);
  Signal signal(seed);
  SamplingBuffers buffers(30011);
  const Handle settings = doc.shown(2)->settings;
  BitHash hash;
  auto event = [&](int16_t code) {
    SelectorParams p{};
    p.samplingEvent.settings = settings;
    p.samplingEvent.eventCode = code;
    host.call(c.function, kSelSamplingEvent, p);
  };
  for (int32_t total : {100000, 50000}) {
    event(kSamplingPrepare);
    event(kSamplingStart);
    for (int32_t done = 0; done < total;) {
      std::vector<float> run(1 + signal.Below(5000));
      for (float& v : run) v = signal.Next();
      for (float v : buffers.Run(host, 2, settings, c.function, 1, run)) hash.Add(v);
      done += int32_t(run.size());
    }
    event(kSamplingStop);
  }
  for (const std::string& breach : host.breaches()) ADD_FAILURE() << breach;
  return hash.value();
}

struct Expected {
  Case c;
  uint64_t recorded;
  uint64_t sampling;
};

// clang-format off
constexpr Function R = Function::RMS;
constexpr Function N = Function::Noise;
const Expected kExpected[] = {
    {{R, 0, 0, 1, 0}, 0x7973980F661B7CA2, 0xE9A8BCBE5A1DA23B},
    {{R, 0, 0, 1, 1}, 0xAE9431B873FEB04F, 0x1D5EA1B98789281F},
    {{R, 0, 0, 4, 0}, 0xC686D480468E8266, 0x9FBC12AD75F948FF},
    {{R, 0, 0, 4, 1}, 0x2EC65ADF8478E584, 0x782088DF7BDD224F},
    {{R, 0, 0, 100, 0}, 0xF2BEBFBA1FB547B1, 0x54AA32248F760E4E},
    {{R, 0, 0, 100, 1}, 0x262C6C373180B6EC, 0x095614A236B84753},
    {{R, 0, 0, 10000, 0}, 0xE24332A839A82050, 0x0469BCD51478632A},
    {{R, 0, 0, 10000, 1}, 0x4E7AA84222D7D4AD, 0xBABA08E6510926EB},
    {{R, 0, 0, 32767, 0}, 0xDF8B60C3736D866B, 0x92B72A437A6F4F11},
    {{R, 0, 0, 32767, 1}, 0xE1E5BD98DC98A9B5, 0xDEB7F87AC6EFD011},
    {{R, 1, 0, 1, 0}, 0x203D3B7B5CBE7F33, 0xBDFC07609EB07B8F},
    {{R, 1, 0, 1, 1}, 0x22FEC09CBCFED970, 0x7146BDAD99965892},
    {{R, 1, 0, 4, 0}, 0x3D297A7A08D2094C, 0xE1DE72E11299E051},
    {{R, 1, 0, 4, 1}, 0x1ECA7EA96E990EBA, 0x1959565234B271D9},
    {{R, 1, 0, 100, 0}, 0x1FABE2C427C59889, 0x5248AA2C802A1B66},
    {{R, 1, 0, 100, 1}, 0xEE7DC2CBC5823A70, 0xFA110BF9C0FB3610},
    {{R, 1, 0, 10000, 0}, 0x1773011DD651BFD2, 0x2087D092F6204878},
    {{R, 1, 0, 10000, 1}, 0x981EC8C8208413E1, 0x8D5EFCD9909DCF58},
    {{R, 1, 0, 32767, 0}, 0x07A42EDFA2878B6A, 0xF2C5EAC4B444C555},
    {{R, 1, 0, 32767, 1}, 0x25E56541B9A9E947, 0x40EFDCA9FA5AD06D},
    {{N, 0, 0, 1, 0}, 0xA3572AF3C938ED78, 0xBF490A2EE3B032E5},
    {{N, 0, 0, 1, 1}, 0x95843432582BDC78, 0x223F6967134C0585},
    {{N, 0, 0, 4, 0}, 0x0AC3E8F62BA45D3C, 0x5A8C1C825A9ACAA6},
    {{N, 0, 0, 4, 1}, 0x98F6F96ECA09E0AD, 0x07CA5451EF9D4F48},
    {{N, 0, 0, 100, 0}, 0x53930495B465B1B2, 0x24F0CB97E56D3875},
    {{N, 0, 0, 100, 1}, 0x52B2C5F3F69E354C, 0x49F1714BB7235936},
    {{N, 0, 0, 10000, 0}, 0xA45941BFE023AA0F, 0xD1996D75CC017EBD},
    {{N, 0, 0, 10000, 1}, 0x91597F312C159EDD, 0xA497F54F2E51C08A},
    {{N, 0, 0, 32767, 0}, 0x34AEBB04C7D2045C, 0x229FD39E113BECF2},
    {{N, 0, 0, 32767, 1}, 0x0CDB6A2326340F5F, 0x05F880D943BB31BD},
    {{N, 0, 1, 1, 0}, 0xD39EE1A8CDD248E8, 0xC2E8AAE354092B85},
    {{N, 0, 1, 1, 1}, 0x03A4F8D73C2DB6E8, 0x1C97EC3D01C44E95},
    {{N, 0, 1, 4, 0}, 0xEA087A414DA11BE0, 0x65666F3830419B6F},
    {{N, 0, 1, 4, 1}, 0xEC58D065124B6396, 0x766560CBDED32077},
    {{N, 0, 1, 100, 0}, 0xA5CFE293676D394D, 0x1817D87A5032D595},
    {{N, 0, 1, 100, 1}, 0xBA8B27B95484CBD1, 0xDF3C889E89EC7AF7},
    {{N, 0, 1, 10000, 0}, 0x85BC45BD1FAE1A9F, 0x3560501CA78EC610},
    {{N, 0, 1, 10000, 1}, 0x4A0B6A6D838D3553, 0x14D28FAF149E2BA6},
    {{N, 0, 1, 32767, 0}, 0x8AFF1A2CE7A835B2, 0x6EB4F399DB96A01A},
    {{N, 0, 1, 32767, 1}, 0x0154E800728247B7, 0x5E0910EAE4DE8905},
    {{N, 1, 0, 1, 0}, 0xE81C299D412D8338, 0x7ADC3B3B76928845},
    {{N, 1, 0, 1, 1}, 0x2BFEBB77344D97C8, 0xA49D7A292F6046D5},
    {{N, 1, 0, 4, 0}, 0x7C4DAC6017A68243, 0x396BF98B6A88AF51},
    {{N, 1, 0, 4, 1}, 0xF64AEF0A255441E1, 0x7777EBCDF0DE5B31},
    {{N, 1, 0, 100, 0}, 0x83C5D258A3D4FE96, 0x99F4A41169C54B3E},
    {{N, 1, 0, 100, 1}, 0x319A227511CD3BB9, 0x5E464AE2A586BDD7},
    {{N, 1, 0, 10000, 0}, 0xB31FE5ACFE8474FA, 0x5C343E1BF5B0EBA9},
    {{N, 1, 0, 10000, 1}, 0x85BA401DE5587D88, 0x366F849DC2A23764},
    {{N, 1, 0, 32767, 0}, 0x21CFA7970277EAAE, 0x403E3E04DE0C613F},
    {{N, 1, 0, 32767, 1}, 0xDDB0A0A6EEA310B9, 0x3E153D9E6D57143D},
    {{N, 1, 1, 1, 0}, 0x5C974AD3D2CA5A68, 0x6B15277D4C3FF045},
    {{N, 1, 1, 1, 1}, 0xB8F238835E8E76E8, 0x6947907F8EF92A15},
    {{N, 1, 1, 4, 0}, 0xA9913DDD3A3CE36F, 0xE3C39D2E36A9485D},
    {{N, 1, 1, 4, 1}, 0xB8E1CCCF7FD93A36, 0x62BE68C5D7BE9F2F},
    {{N, 1, 1, 100, 0}, 0xA64347B1ABD1502D, 0x19FB213316524C05},
    {{N, 1, 1, 100, 1}, 0x76203A909A1459F4, 0x65D7F79BD4A24FF2},
    {{N, 1, 1, 10000, 0}, 0x60696F0F76822732, 0x8A2EBE80ABEC16F4},
    {{N, 1, 1, 10000, 1}, 0xF61CCE6BA585A098, 0x0A702417E46ECC02},
    {{N, 1, 1, 32767, 0}, 0xC9F0A565C946E216, 0xBDBFAC2BF7A4A809},
    {{N, 1, 1, 32767, 1}, 0x7DD8D90FD11422A9, 0x23419A78C7C201FD},
};
// clang-format on

TEST(OutputBits, EveryOutputKeepsItsBits) {
  uint32_t seed = 20261218;
  for (const Expected& e : kExpected) {
    ++seed;
    const uint64_t recorded = RecordedHash(e.c, seed);
    const uint64_t sampling = SamplingHash(e.c, seed);
    EXPECT_EQ(recorded, e.recorded) << NameOf(e.c) << ": recorded data";
    EXPECT_EQ(sampling, e.sampling) << NameOf(e.c) << ": sampling";
    if (recorded != e.recorded || sampling != e.sampling) {
      std::printf("    {{%s, %d, %d, %d, %d}, 0x%016" PRIX64 ", 0x%016" PRIX64 "},\n",
                  e.c.function == Function::RMS ? "R" : "N", e.c.blockMode, e.c.power, e.c.n,
                  e.c.offset, recorded, sampling);
    }
  }
}

}  // namespace
