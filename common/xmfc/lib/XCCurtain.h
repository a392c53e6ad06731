#pragma once

#include "window/Dialog.h"

// A black backdrop over the whole screen, shown behind the introduction.
class XCCurtain : public platform::Dialog
{
public:
    explicit XCCurtain(const char* templateName = "BlankDialog", platform::Window* parent = nullptr);
    ~XCCurtain() override;

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
};
