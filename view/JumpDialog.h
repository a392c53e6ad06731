#pragma once

#include "XCMemoryDC.h"

#include "gdi/Bitmap.h"
#include "gdi/Types.h"
#include "window/Dialog.h"

#include <memory>

class JumpMap;

// The whole battlefield as a small overview picture in a modal dialog of its
// own ("JumpDialog"): the map view's jump-map layer draws it (with the frame
// of the part the view shows and the hot-spot box) on every paint and every
// second; a left click ends the dialog with OK and chooses the map point
// under it, in map pixels of the view's current mode, for the caller to
// jump to.
class JumpDialog : public platform::Dialog
{
public:
    static constexpr int RedrawTimer = 1;
    static constexpr int RedrawMilliseconds = 1000;

    // The view is not owned and must outlive the dialog.
    JumpDialog(const char* templateName, platform::Window* parent, JumpMap* view);
    ~JumpDialog() override;

    // The dialog's client size for a map of W x H hexes (integer arithmetic).
    static platform::Size DialogSize(int columns, int rows);

    // The chosen map point (0, 0 until a click).
    int X() const { return m_x; }
    int Y() const { return m_y; }
    platform::Point ChosenPoint() const { return {m_x, m_y}; }

    bool OnInitDialog() override;
    void OnPaint(platform::DeviceContext& dc) override;
    void OnTimer(int id) override;
    void OnLButtonDown(unsigned flags, platform::Point p) override;
    void OnDestroy() override;

private:
    // The overview into the off-screen picture at the client size.
    void DrawOverview();

    JumpMap* m_view;
    int m_x = 0;
    int m_y = 0;
    platform::Bitmap m_bitmap;
    std::unique_ptr<XCMemoryDC> m_dc;
};
