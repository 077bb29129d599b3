/*
 * Checks that a QuorvixProcessor can be constructed and reports its name.
 */
#include "core/QuorvixProcessor.h"
#include <gtest/gtest.h>
TEST (Smoke, Constructs) { QuorvixProcessor p; EXPECT_EQ (p.getName(), "Quorvix Veldspar"); }
