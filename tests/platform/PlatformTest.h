#pragma once

#include "window/Application.h"

#include <gtest/gtest.h>

// Tests that make windows, fonts or timers need the application object.
class PlatformTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::ensureApplication(); }
};
