#include "XCCurtain.h"

#include "SplashPicture.h"

XCCurtain::XCCurtain(const char* templateName, platform::Window* parent)
    : platform::Dialog(templateName ? templateName : "BlankDialog", parent, Frame::Bare)
{
}

XCCurtain::~XCCurtain()
{
    destroy();
}

bool XCCurtain::OnInitDialog()
{
    maximize();
    return true;
}

void XCCurtain::OnPaint(platform::DeviceContext& dc)
{
    SplashPicture::EraseBackground(dc, clientRect());
}
