// Main1 and Main2 fuzzed through the reference host: the input (entry_input.h) becomes a
// document and a sequence of entry calls, each made through the host with its contract checks.
// A breach of the contract, an output written outside the positions asked for, a sampling
// buffer written that is not the function's own at its new samples, or anything the
// sanitizers see is a finding.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "abi/selectors.h"
#include "entry_input.h"
#include "hostkit/error.h"
#include "hostkit/host.h"
#include "toolbox/dialogs.h"
#include "toolbox/memory.h"
#include "toolbox/menus.h"
#include "toolbox/windows.h"

namespace {

using fuzz::Call;
using fuzz::CallKind;
using fuzz::EntryInput;

[[noreturn]] void Finding(const std::string& what) {
  std::fprintf(stderr, "finding: %s\n", what.c_str());
  std::abort();
}

bool SameBits(float a, float b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

class Session {
 public:
  explicit Session(const EntryInput& input)
      : host_(std::make_unique<hostkit::Module>(RMSNOISE_MODULE_PATH)),
        bufferLength_(input.bufferLength),
        raw_(kSamplingChannels, std::vector<float>(size_t(input.bufferLength), 0.0f)),
        computed_(raw_) {
    host_.assignExtensionRefs();
  }

  // Builds the document and shows the functions on their channels. Answers false when the
  // host refuses the document: the input is then not one a host would make.
  bool Open(const EntryInput& input) {
    try {
      Build(input);
    } catch (const hostkit::HostError&) {
      return false;
    }
    for (size_t c = 0; c < input.channels.size(); ++c) {
      if (!input.channels[c].showsFunction) continue;
      if (host_.showFunction(int16_t(c + 1), input.channels[c].function)) {
        functions_.push_back(int16_t(c + 1));
      }
    }
    Check("making the settings");
    return true;
  }

  // What a host does before it closes: sampling stops.
  void Close() {
    for (int16_t channel : functions_) host_.samplingEvent(channel, kSamplingStop);
    Check("the stop at the end");
  }

  void Make(const Call& call) {
    if (call.kind == CallKind::Selector) {
      Selector(call.selector);
    } else if (!functions_.empty()) {
      const int16_t channel = functions_[size_t(call.channel) % functions_.size()];
      switch (call.kind) {
        case CallKind::Setting:
          host_.applySetting(channel, call.code, call.value);
          break;
        case CallKind::Request:
          Request(channel, call);
          break;
        case CallKind::Sampling:
          host_.samplingEvent(channel, call.eventCode);
          break;
        case CallKind::Run:
          Run(channel, call);
          break;
        case CallKind::Question:
          Question(channel, call);
          break;
        case CallKind::Selector:
          break;
      }
    }
    Check("call of kind " + std::to_string(int(call.kind)));
  }

 private:
  void Build(const EntryInput& input) {
    hostkit::Document& doc = host_.document();
    for (size_t c = 0; c < input.channels.size(); ++c) {
      doc.addChannel("C" + std::to_string(c + 1));
      const fuzz::ChannelPlan& plan = input.channels[c];
      doc.setDefaultScaling(int16_t(c + 1), hostkit::MakeScaling(plan.offset, plan.scale, "V"));
    }
    for (const fuzz::StretchPlan& stretch : input.stretches) {
      // The document takes a positive interval; each block then reports the input's.
      for (int16_t block :
           doc.stretchBlocks(doc.addStretch(0.001, stretch.samples, stretch.blockLength))) {
        doc.setSampleInterval(block, stretch.interval);
      }
    }
    doc.setSamplingBlock(0.001);
    doc.setSampleInterval(kSamplingBlock, input.samplingInterval);
  }

  void Check(const std::string& when) {
    if (!host_.breaches().empty()) Finding(when + ": " + host_.breaches().front());
  }

  void Selector(int16_t selector) {
    if (selector >= kSelNewSettings && selector <= kLastSelector) return;
    SelectorParams params{};
    for (hostkit::Function function : hostkit::kFunctions) host_.call(function, selector, params);
  }

  void Request(int16_t channel, const Call& call) {
    hostkit::Document& doc = host_.document();
    const int16_t block = int16_t(1 + call.block % doc.blockCount());
    const int32_t length = doc.blockLength(block);
    const int16_t start = int16_t(call.start % (length + 1));
    const int16_t end = int16_t(call.end % (length + 1));
    if (call.throughHost) {
      host_.knobs().alignTrailing = call.trailing;
      host_.computed(channel, block);
      return;
    }
    constexpr float kUntouched = -7777.0f;
    Handle output = NewHandle(length * int32_t(sizeof(float)));
    float* out = reinterpret_cast<float*>(*output);
    std::fill(out, out + length, kUntouched);
    SelectorParams p{};
    p.computeRecorded = {
        doc.shown(channel)->settings, doc.rawData(channel, block), output, 0, block, start, end,
        uint8_t(call.trailing)};
    host_.call(doc.shown(channel)->function, kSelComputeRecorded, p);
    for (int32_t i = 0; i < length; ++i) {
      if ((i < start || i >= end) && !SameBits(out[i], kUntouched)) {
        Finding("selector 8 over " + std::to_string(start) + ".." + std::to_string(end) +
                " wrote output " + std::to_string(i));
      }
    }
    DisposeHandle(output);
  }

  void Run(int16_t channel, const Call& call) {
    const int16_t previous = int16_t(call.previous % bufferLength_);
    const int16_t newest = int16_t(call.newest % bufferLength_);
    std::vector<bool> fresh(size_t(bufferLength_), false);
    int32_t idx = previous;
    do {
      idx = (idx + 1) % bufferLength_;
      fresh[size_t(idx)] = true;
      for (std::vector<float>& buffer : raw_) buffer[size_t(idx)] = call.sample;
    } while (idx != newest);
    const std::vector<std::vector<float>> before = computed_;
    ComputeSamplingParams p{};
    p.previous = previous;
    p.newest = newest;
    p.bufferLength = bufferLength_;
    p.channel = channel;
    for (int c = 0; c < kSamplingChannels; ++c) {
      p.rawBuffers[c] = raw_[size_t(c)].data();
      p.computedBuffers[c] = computed_[size_t(c)].data();
    }
    host_.computeSampling(channel, p);
    for (size_t c = 0; c < computed_.size(); ++c) {
      for (size_t i = 0; i < fresh.size(); ++i) {
        const bool own = c + 1 == size_t(channel) && fresh[i];
        if (!own && !SameBits(computed_[c][i], before[c][i])) {
          Finding("selector 15 for channel " + std::to_string(channel) +
                  " wrote the computed buffer of channel " + std::to_string(c + 1) + " at index " +
                  std::to_string(i));
        }
      }
    }
  }

  void Question(int16_t channel, const Call& call) {
    switch (call.which) {
      case 0:
        host_.functionName(channel);
        break;
      case 1:
        host_.channelInfo(channel, call.other);
        break;
      case 2:
        host_.hasData(channel, call.other);
        break;
      case 3:
        host_.units(channel, call.other);
        break;
      case 4:
        host_.usesChannel(channel, call.other, call.otherKind);
        break;
      default:
        host_.sourceTitle(channel);
        break;
    }
  }

  hostkit::Host host_;
  std::vector<int16_t> functions_;
  int16_t bufferLength_;
  std::vector<std::vector<float>> raw_;
  std::vector<std::vector<float>> computed_;
};

}  // namespace

// The module stays loaded for the whole run, so that its coverage counters stay where
// libFuzzer first found them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (dlopen(RMSNOISE_MODULE_PATH, RTLD_NOW | RTLD_LOCAL) == nullptr) Finding(dlerror());
  return 0;
}

// The module keeps the document reference that it was first given for the rest of its life,
// as a host application has one; so every input's host lives at the same place. Every handle,
// dialog, window and menu made during an input is gone once its host is. An input whose document
// the host refuses is rejected: libFuzzer keeps none of it.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  alignas(Session) static unsigned char place[sizeof(Session)];
  const EntryInput input = fuzz::DecodeEntryInput(data, size);
  const int32_t handles = LiveHandleCount();
  const int32_t dialogs = LiveDialogCount();
  const int32_t windows = LiveWindowCount();
  const int32_t menus = LiveMenuCount();
  Session* session = new (place) Session(input);
  const bool opened = session->Open(input);
  if (opened) {
    for (const Call& call : input.calls) session->Make(call);
    session->Close();
  }
  session->~Session();
  if (LiveHandleCount() != handles || LiveDialogCount() != dialogs ||
      LiveWindowCount() != windows || LiveMenuCount() != menus) {
    Finding("the input left handles, dialogs, windows or menus behind");
  }
  return opened ? 0 : -1;
}
