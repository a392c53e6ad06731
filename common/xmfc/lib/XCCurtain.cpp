#include "XCCurtain.h"

#include "SplashPicture.h"

#include "system/Screen.h"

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
    // Over the whole screen also where no window manager maximises it.
    moveWindow(platform::screenRect());
    maximize();
    return true;
}

void XCCurtain::OnPaint(platform::DeviceContext& dc)
{
    SplashPicture::EraseBackground(dc, clientRect());
}
