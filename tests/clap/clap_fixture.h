// The CLAP tests' fixture: the built Quellar.clap loaded through its exported
// clap_entry (dlopen), our own host (hosts/clap-probe/clap_host.h) around each
// instance, and at the end of every test no call on a thread the interface
// forbids.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "formats/clap/clap_identity.h"
#include "hosts/clap-probe/clap_host.h"

namespace claptest {

using namespace quellar::clap;
using qclap::tParamChange;
using qclap::tSentEvent;

class ClapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(library_.Load(QUELLAR_CLAP_PATH, &error)) << error;
  }
  void TearDown() override { EXPECT_TRUE(host_.Violations().empty()) << host_.Violations().front(); }

  std::unique_ptr<qclap::tClapInstance> New() {
    auto fx = std::make_unique<qclap::tClapInstance>(library_, host_, kPluginId);
    EXPECT_TRUE(*fx);
    return fx;
  }
  std::unique_ptr<qclap::tClapInstance> Started(double rate, uint32_t maxFrames = 4096) {
    auto fx = New();
    EXPECT_TRUE(fx->Activate(rate, maxFrames));
    EXPECT_TRUE(fx->StartProcessing());
    return fx;
  }

  qclap::tClapLibrary library_;
  qclap::tClapHost host_;
};

}  // namespace claptest
