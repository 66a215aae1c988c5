// The two extension objects: each keeps its own reference, from zero at load.
#include <gtest/gtest.h>

#include "fake_services.h"
#include "framework/dispatch.h"
#include "noise/noise_extension.h"
#include "rms/rms_extension.h"

namespace {

TEST(ExtensionObjects, EachKeepsItsOwnReference) {
  EXPECT_EQ(gRMSExtension.ExtensionRef(), 0);
  EXPECT_EQ(gNoiseExtension.ExtensionRef(), 0);
  fake::FakeServices host;
  EXPECT_EQ(ExtensionDispatch(gRMSExtension, 1, nullptr, host.table()), 65539)
      << "selector 1 answers before any reference is given";
  SelectorParams p{};
  p.setExtensionRef.extensionRef = 0x0123;
  ExtensionDispatch(gRMSExtension, 0, &p, host.table());
  EXPECT_EQ(gRMSExtension.ExtensionRef(), 0x0123);
  EXPECT_EQ(gNoiseExtension.ExtensionRef(), 0);
  p.setExtensionRef.extensionRef = 0x0456;
  ExtensionDispatch(gNoiseExtension, 0, &p, host.table());
  EXPECT_EQ(gRMSExtension.ExtensionRef(), 0x0123);
  EXPECT_EQ(gNoiseExtension.ExtensionRef(), 0x0456);
  // Services that name the extension pass the stored reference.
  gRMSExtension.BeginResources();
  ASSERT_EQ(host.indices(), std::vector<int>{kHostBeginExtensionResources});
  EXPECT_EQ(host.calls()[0].words[0], 0x0123);
}

}  // namespace
