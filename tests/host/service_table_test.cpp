// The service table: listed services at their indices, traps elsewhere, and no service
// outside an entry call.
#include <gmock/gmock.h>

#include "fake_module.h"

namespace hostkit_test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// The entries are only compared here, not called, so no entry call is needed.
TEST_F(HostTest, EveryIndexHasAnEntryAndUnlistedOnesAreDistinctTraps) {
  const HostServiceTable& table = host_->serviceTable();
  for (int index = 0; index < kServiceTableSize; ++index) {
    EXPECT_NE(table.entries[index], nullptr) << index;
  }
  // A trap is called with no argument that tells its index, so each one has to be a function of
  // its own to be able to name it.
  EXPECT_NE(table.entries[5], table.entries[6]) << "one trap per index";
  EXPECT_NE(table.entries[kHostNewHandle], table.entries[5]);
}

TEST_F(HostTest, TrapsNameTheIndexCalled) {
  inCall([](const HostServiceTable* table) {
    for (int index : {0, 5, 306, 653}) {
      // The listed signature of these indices does not exist, so the trap is called as a function
      // without arguments. It answers 0 and the entry call goes on, which lets one call try four
      // traps.
      auto trap = reinterpret_cast<intptr_t (*)()>(table->entries[index]);
      EXPECT_EQ(trap(), 0);
    }
  });
  EXPECT_THAT(host_->breaches(),
              ElementsAre(HasSubstr("service 0, which the host does not offer"),
                          HasSubstr("service 5, which"), HasSubstr("service 306, which"),
                          HasSubstr("service 653, which")));
  for (const hostkit::Breach& breach : host_->breachRecords()) {
    EXPECT_EQ(breach.kind, hostkit::BreachKind::UnlistedService) << breach.sentence;
  }
  host_->clearBreaches();
}

// The table pointer is kept past the call that supplied it. Its services can still be reached, but
// they answer 0 or null and each use is recorded under the service's name.
TEST_F(HostTest, AServiceCalledOutsideAnEntryCallIsABreach) {
  const HostServiceTable* kept = nullptr;
  inCall([&](const HostServiceTable* table) { kept = table; });
  EXPECT_EQ(Service<kHostBlockCount>(kept)(host_->documentRef()), 0);
  EXPECT_EQ(Service<kHostNewHandle>(kept)(4), nullptr);
  EXPECT_THAT(host_->breaches(), ElementsAre("HostBlockCount was called outside an entry call.",
                                             "HostNewHandle was called outside an entry call."));
  for (const hostkit::Breach& breach : host_->breachRecords()) {
    EXPECT_EQ(breach.kind, hostkit::BreachKind::ServiceOutsideCall) << breach.sentence;
  }
  host_->clearBreaches();
}

TEST_F(HostTest, EntryCallsNeverNest) {
  behave([this](Function, int32_t selector, SelectorParams*, const HostServiceTable*) {
    // Only the outer selector makes the inner call. The inner one uses another selector, so it
    // would not recurse even if the host let it through.
    if (selector == kSelReserved5) {
      SelectorParams inner{};
      host_->call(Function::Noise, kSelInterfaceCode, inner);
    }
    return intptr_t{0};
  });
  SelectorParams params{};
  // The error raised during the behaviour passes out through the outer call to the test.
  EXPECT_THROW(host_->call(Function::RMS, kSelReserved5, params), hostkit::HostError);
  EXPECT_EQ(hostkit::Host::active(), nullptr) << "a failed call leaves no active host";
}

}  // namespace
}  // namespace hostkit_test
