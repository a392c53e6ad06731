#pragma once

// For every test that may meet a prompt: a scripted responder that fails the
// running test (showing the prompt's text) on a prompt it was not told to
// expect, or on an expected prompt that never came.

#include "prompt/ScriptedPrompts.h"

#include <gtest/gtest.h>

class TestPrompts : public platform::ScriptedPrompts
{
public:
    TestPrompts() : platform::ScriptedPrompts([](const std::string& message) { ADD_FAILURE() << message; }) {}
};
