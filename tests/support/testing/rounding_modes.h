// Test support: the four floating-point rounding modes, for tests that run code under each of
// them, and a guard that sets one for a scope and puts back the mode that was in force.
//
// Compute expected values before the guard is made: under it, every floating-point operation
// of the test itself rounds in that mode too.
//
//   INSTANTIATE_TEST_SUITE_P(EveryRoundingMode, Suite, testing::ValuesIn(kRoundingModes),
//                            RoundingModeName);
//   TEST_P(Suite, Case) { const ScopedRoundingMode mode(GetParam()); ... }
#pragma once

#include <gtest/gtest.h>

#include <cfenv>
#include <ostream>
#include <string>

struct RoundingMode {
    int mode;  // FE_TONEAREST, FE_DOWNWARD, FE_UPWARD or FE_TOWARDZERO
    const char* name;
};

inline constexpr RoundingMode kRoundingModes[] = {
    {FE_TONEAREST, "ToNearest"},
    {FE_DOWNWARD, "Downward"},
    {FE_UPWARD, "Upward"},
    {FE_TOWARDZERO, "TowardZero"},
};

inline void PrintTo(const RoundingMode& mode, std::ostream* out) {
    *out << mode.name;
}

inline std::string RoundingModeName(const testing::TestParamInfo<RoundingMode>& info) {
    return info.param.name;
}

class ScopedRoundingMode {
  public:
    explicit ScopedRoundingMode(RoundingMode mode) : before_(std::fegetround()) {
        EXPECT_EQ(std::fesetround(mode.mode), 0) << mode.name;
    }
    ~ScopedRoundingMode() { std::fesetround(before_); }
    ScopedRoundingMode(const ScopedRoundingMode&) = delete;
    ScopedRoundingMode& operator=(const ScopedRoundingMode&) = delete;

  private:
    int before_;
};
