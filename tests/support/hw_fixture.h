// A simulated programmer board and host for tests that need the hardware layer.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "hw/lm_phapi.h"
#include "platform/host/sim_host.h"
#include "platform/ose/ose.h"
#include "platform/sim/board.h"

namespace testing_support {

class BoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ose::console_clear();
    board.install();
  }
  void TearDown() override {
    LM_Phapi::ResetModuleState();
    board.uninstall();
  }
  // Registers the host with LM_Phapi, which initialises it.
  void RegisterHost() { LM_Phapi::LMRegisterAPI(&host); }

  bool ConsoleHas(const std::string& text) const {
    return ose::console_text().find(text) != std::string::npos;
  }

  sim::Board board;
  host::SimHost host;
};

}  // namespace testing_support

// Expects `stmt` to raise a host error with the given number and, when given, text.
#define EXPECT_HOST_ERROR(stmt, num, txt)                                   \
  do {                                                                      \
    try {                                                                   \
      stmt;                                                                 \
      ADD_FAILURE() << "expected host error " << (num);                     \
    } catch (const host::HostError& e_) {                                   \
      EXPECT_EQ(e_.number, static_cast<u32>(num));                          \
      if (std::string(txt) != "") {                                         \
        EXPECT_EQ(e_.text, std::string(txt));                               \
      }                                                                     \
    }                                                                       \
  } while (0)
