// A fake module for host tests: its two entries forward every call to a behaviour the test
// sets, and a fixture makes a host around it and checks at the end that no breach is left.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "abi/entry.h"
#include "hostkit/error.h"
#include "hostkit/host.h"

namespace hostkit_test {

using hostkit::Function;

// The service of an index, typed, from the table a call was given.
template <int Index>
typename ServiceType<Index>::type Service(const HostServiceTable* table) {
  return reinterpret_cast<typename ServiceType<Index>::type>(table->entries[Index]);
}

// One entry call as the fake module saw it.
struct SeenCall {
  Function function;
  int32_t selector;
  int16_t channel;  // selectors 6, 9, 15: the channel; selector 16: the channel asked about
  int16_t block;    // selectors 8, 11, 12, 13
};

using Behaviour =
    std::function<intptr_t(Function, int32_t selector, SelectorParams*, const HostServiceTable*)>;

// What the fake module does unless a test says otherwise: selector 6 makes an 8-byte
// settings record holding the channel, every other selector answers 0.
intptr_t DefaultBehaviour(Function, int32_t selector, SelectorParams* params,
                          const HostServiceTable* table);
// The channel written into a settings record by DefaultBehaviour.
int16_t SettingsChannel(Handle settings);

class HostTest : public ::testing::Test {
 public:
  // Where the fake entries lead.
  static intptr_t Entry(Function function, int32_t selector, SelectorParams* params,
                        const HostServiceTable* table);

 protected:
  void SetUp() override;
  void TearDown() override;

  // Answers whether a breach of that kind containing the text was recorded, and forgets those
  // breaches.
  bool tookBreach(hostkit::BreachKind kind, const std::string& text);

  // Sets what the fake module does; calls are recorded in calls_ whatever it does.
  void behave(Behaviour behaviour) { behaviour_ = std::move(behaviour); }

  // Runs body inside one entry call (selector 5 of RMS), with the table it was given.
  void inCall(const std::function<void(const HostServiceTable*)>& body);

  std::unique_ptr<hostkit::Host> host_;
  std::vector<SeenCall> calls_;
  static HostTest* current_;
  Behaviour behaviour_;
  int32_t liveHandlesBefore_ = 0;
};

}  // namespace hostkit_test
