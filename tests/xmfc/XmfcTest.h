/*
 * Ensures the application exists before each test body runs.
 */
#pragma once

#include "window/Application.h"

#include <gtest/gtest.h>

class XmfcTest : public ::testing::Test
{
protected:
    void SetUp() override { platform::ensureApplication(); }
};
