// The program's small bitmaps: the two map cursors, the program icons, the three toolbar strips
// and the image lists "Star", "Orgs" and "Players". They are written under "resources/".
#include "Sheets.h"

#include <QBuffer>

#include <cmath>
#include <map>

namespace artgen
{

namespace
{

// Draws a fixed set of small pictures with QPainter, using coordinates written into the code.
// addResources queues four entries; when one runs, its callback builds the pictures and passes
// them to the context's sink. The blank Artwork for a cursor, icon, strip or image list starts in
// this helper, which sets its "resources/" name, mask and size, and the caller then paints on its
// image. A toolbar strip is assembled in steps: a command list gives the order, toolIcon draws one
// cell, and toolbar pastes that cell at its place. Positions matter throughout, since strips and
// image lists are rows of equal cells told apart only by their offset.
Artwork small(const std::string& name, int w, int h, Mask mask)
{
    Artwork a;
    a.name = "resources/" + name;
    a.pair = false;
    a.mask = mask;
    a.image = canvas(w, h);
    return a;
}

// Dark outline shared by both cursors and the program icon. The toolbar pictures use their own
// ink, so a change here does not reach them.
const QColor kInk(24, 24, 28);

// The first polygon point is the tip. If it moves, the "1 1 1" line written by addResources must
// move with it, or clicks land beside the visible tip.
Artwork moveCursor()
{
    // An arrow with its tip, the hot spot, at (1, 1).
    Artwork a = small("Cursor1", 32, 32, Mask::Key);
    QPainter p(&a.image);
    smooth(p);
    const QPolygonF arrow({QPointF(1, 1), QPointF(1, 22), QPointF(6.5, 17), QPointF(10.5, 26), QPointF(14, 24.5),
                           QPointF(10, 16), QPointF(17, 16)});
    p.setPen(QPen(kInk, 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(250, 250, 246));
    p.drawPolygon(arrow);
    return a;
}

// The centre is drawn at 15.5 because pixel 15 covers 15 to 16, so its middle lies half a unit
// further on. The arms stop at 10 and start again at 21, which leaves 5.5 clear on both sides and
// keeps the target visible.
Artwork fireCursor()
{
    // A cross-hair centred on its hot spot (15, 15).
    Artwork a = small("Cursor2", 32, 32, Mask::Key);
    QPainter p(&a.image);
    smooth(p);
    const QPointF c(15.5, 15.5);
    // The same shape is drawn twice, wide and dark first, then narrow and red on top. This leaves
    // a dark edge of (4.0 - 1.6) / 2 = 1.2 pixels along both sides of a stroke, so the cross-hair
    // shows on light and dark ground. In the reverse order the dark pass would cover the red.
    for (const auto& [w, col] : {std::pair{4.0, kInk}, std::pair{1.6, QColor(240, 60, 40)}})
    {
        // Flat caps end both passes at the same coordinate, so neither grows into the gap at the
        // centre.
        p.setPen(QPen(col, w, Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 9, 9);
        p.drawLine(QPointF(c.x(), 1), QPointF(c.x(), 10));
        p.drawLine(QPointF(c.x(), 21), QPointF(c.x(), 30));
        p.drawLine(QPointF(1, c.y()), QPointF(10, c.y()));
        p.drawLine(QPointF(21, c.y()), QPointF(30, c.y()));
    }
    return a;
}

// The drawing is laid out on a 32 x 32 grid and scaled by s, pen width included, so one set of
// coordinates serves any size. At size 16, s is 0.5 and the outline is 0.75 pixels wide.
Artwork programIcon(const std::string& name, int size)
{
    Artwork a = small(name, size, size, Mask::Key);
    QPainter p(&a.image);
    smooth(p);
    const double s = size / 32.0;
    // The first corner is at angle 0, so the hexagon points left and right and has a flat top.
    // With a half-width of 14.5 it runs from 1.5 to 30.5 on the 32 grid, which leaves room for the
    // outline.
    QPolygonF hexa;
    for (int k = 0; k < 6; ++k)
        hexa << QPointF(16 * s + std::cos(k * M_PI / 3) * 14.5 * s, 16 * s + std::sin(k * M_PI / 3) * 13.5 * s);
    p.setPen(QPen(kInk, 1.5 * s));
    p.setBrush(QColor(74, 112, 58));
    p.drawPolygon(hexa);
    // A tower: the "T" of the name.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(236, 220, 170));
    p.drawRect(QRectF(8 * s, 8 * s, 16 * s, 4.5 * s));
    p.drawRect(QRectF(13.5 * s, 8 * s, 5 * s, 17 * s));
    p.setBrush(QColor(180, 60, 40));
    p.drawRect(QRectF(8 * s, 5.5 * s, 3 * s, 3 * s));
    p.drawRect(QRectF(21 * s, 5.5 * s, 3 * s, 3 * s));
    return a;
}

// The icon as a PNG file with its transparency, in the desktop theme's
// layout "icons/hicolor/<n>x<n>/apps/torvale.png": the sizes a desktop's menu
// and the window's title show.
std::vector<uint8_t> programIconPng(int size)
{
    // Only the image of this Artwork is used. Its name goes nowhere, because the caller gives the
    // output path itself.
    const Artwork icon = programIcon("ProgramIcon", size);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The PNG is encoded into memory through the buffer, and the bytes are then copied into the
    // returned vector, so nothing refers to the local array afterwards. ARGB32 carries an alpha
    // channel, which keeps the transparency in the file.
    icon.image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG");
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// A toolbar picture, 20 x 20 on white (the button face shows through white).
void toolIcon(QPainter& p, int command)
{
    // Paper is 250 and not 255, so it stays distinct from the pure white background that the
    // button face shows through.
    const QColor ink(30, 30, 34), red(200, 50, 40), green(40, 130, 60), blue(40, 90, 170), gold(210, 160, 40),
        grey(120, 120, 124), paper(250, 250, 250);
    smooth(p);
    auto pen = [&](const QColor& c, double w) { p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin)); };
    // dir must have length 1, since it scales both the head's length of 5 and its half-width of
    // 3.5. With tip (10, 16) and dir (0, 1), pointing down because y grows downwards, the back
    // corners are (6.5, 11) and (13.5, 11). It leaves the painter without a pen, so a case that
    // draws lines after it has to set one again.
    auto arrowHead = [&](QPointF tip, QPointF dir, const QColor& c) {
        const QPointF n(-dir.y(), dir.x());
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        p.drawPolygon(QPolygonF({tip, tip - dir * 5 + n * 3.5, tip - dir * 5 - n * 3.5}));
    };
    // Leaves the ink pen and the fill colour set on the painter, so later shapes in the same case
    // inherit both unless they set their own.
    auto counter = [&](QRectF r, const QColor& c) {
        pen(ink, 1.2);
        p.setBrush(c);
        p.drawRect(r);
    };
    // Cases that draw outlines without choosing a brush, such as the cross-hair and the contours,
    // rely on this to stay hollow.
    p.setBrush(Qt::NoBrush);
    switch (command)
    {
    case 1705: // move or fire: cross-hair
        pen(red, 1.8);
        p.drawEllipse(QPointF(10, 10), 6, 6);
        p.drawLine(QPointF(10, 1), QPointF(10, 7));
        p.drawLine(QPointF(10, 13), QPointF(10, 19));
        p.drawLine(QPointF(1, 10), QPointF(7, 10));
        p.drawLine(QPointF(13, 10), QPointF(19, 10));
        break;
    case 101: // new
        pen(ink, 1.2);
        p.setBrush(paper);
        p.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(12, 2), QPointF(16, 6), QPointF(16, 18), QPointF(4, 18)}));
        p.setBrush(gold);
        p.drawEllipse(QPointF(13, 14), 3, 3);
        break;
    case 102: // open
        pen(ink, 1.2);
        p.setBrush(gold);
        p.drawPolygon(QPolygonF({QPointF(2, 5), QPointF(8, 5), QPointF(10, 7), QPointF(18, 7), QPointF(18, 17), QPointF(2, 17)}));
        break;
    case 103: // save
        pen(ink, 1.2);
        p.setBrush(blue);
        p.drawRect(QRectF(3, 3, 14, 14));
        p.setBrush(paper);
        p.drawRect(QRectF(6, 3, 8, 5));
        p.setBrush(grey);
        p.drawRect(QRectF(6, 11, 8, 6));
        break;
    case 201: // next turn
        p.setPen(Qt::NoPen);
        p.setBrush(green);
        p.drawPolygon(QPolygonF({QPointF(4, 4), QPointF(13, 10), QPointF(4, 16)}));
        p.drawRect(QRectF(14, 4, 3, 12));
        break;
    case 305: // on the ground
        counter(QRectF(5, 4, 10, 9), gold);
        pen(ink, 2.0);
        p.drawLine(QPointF(2, 17), QPointF(18, 17));
        arrowHead(QPointF(10, 16), QPointF(0, 1), red);
        break;
    case 301: // unload
    case 302: // load
        counter(QRectF(3, 9, 14, 8), QColor(150, 150, 120));
        pen(command == 301 ? red : green, 2.0);
        p.drawLine(QPointF(10, 2), QPointF(10, 8));
        arrowHead(command == 301 ? QPointF(10, 9) : QPointF(10, 1), command == 301 ? QPointF(0, 1) : QPointF(0, -1),
                  command == 301 ? red : green);
        break;
    case 303: // turn clockwise
    case 304: // turn counter-clockwise
    {
        pen(blue, 2.2);
        const bool cw = command == 303;
        p.drawArc(QRectF(4, 4, 12, 12), cw ? 200 * 16 : -20 * 16, cw ? -260 * 16 : 260 * 16);
        arrowHead(cw ? QPointF(5, 9) : QPointF(15, 9), QPointF(0, 1), blue);
        break;
    }
    case 306: // weapon load: a round
        pen(ink, 1.0);
        p.setBrush(gold);
        p.drawRoundedRect(QRectF(7, 6, 6, 12), 1, 1);
        p.setBrush(grey);
        // Qt counts these angles in sixteenths of a degree, so 180 * 16 is a half turn and gives
        // the upper half of the ellipse. Its box runs from y 1 to 11, which puts the flat side at
        // y 6, exactly on the top of the case drawn before it.
        p.drawChord(QRectF(7, 1, 6, 10), 0, 180 * 16);
        break;
    case 401: // rally: a flag
        pen(ink, 1.6);
        p.drawLine(QPointF(5, 2), QPointF(5, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(red);
        p.drawPolygon(QPolygonF({QPointF(6, 3), QPointF(17, 6), QPointF(6, 10)}));
        break;
    case 402: // support: a burst
    {
        QPolygonF star;
        for (int k = 0; k < 16; ++k)
        {
            // Sixteen points at steps of 22.5 degrees alternate between radius 8.5 and 4, which
            // makes eight spikes.
            const double a = k * M_PI / 8, r = k % 2 ? 4 : 8.5;
            star << QPointF(10 + std::cos(a) * r, 10 + std::sin(a) * r);
        }
        pen(red, 1.0);
        p.setBrush(gold);
        p.drawPolygon(star);
        break;
    }
    case 502: // arrived: entering at the edge
        pen(ink, 2.0);
        p.drawLine(QPointF(17, 2), QPointF(17, 18));
        pen(green, 2.2);
        p.drawLine(QPointF(2, 10), QPointF(12, 10));
        arrowHead(QPointF(15, 10), QPointF(1, 0), green);
        break;
    case 1008: // activate the opponent: a gear
    {
        pen(ink, 1.0);
        p.setBrush(grey);
        QPolygonF gear;
        for (int k = 0; k < 16; ++k)
        {
            // Halving k first gives two neighbouring points the same radius: k 0 and 1 lie at 8.5,
            // k 2 and 3 at 6.0. The teeth therefore have a flat outer edge instead of a spike, and
            // 16 points make four of them.
            const double a = k * M_PI / 8, r = (k / 2) % 2 ? 6.0 : 8.5;
            gear << QPointF(10 + std::cos(a) * r, 10 + std::sin(a) * r);
        }
        p.drawPolygon(gear);
        p.setBrush(paper);
        p.drawEllipse(QPointF(10, 10), 2.5, 2.5);
        break;
    }
    case 1500: // zoom in
    case 1501: // zoom out
        pen(ink, 1.6);
        p.setBrush(paper);
        p.drawEllipse(QPointF(8, 8), 5.5, 5.5);
        pen(ink, 2.6);
        p.drawLine(QPointF(12, 12), QPointF(18, 18));
        // Both zoom pictures share the glass and the horizontal bar, which alone reads as a minus.
        // Zoom in adds the upright bar to turn it into a plus.
        pen(command == 1500 ? green : red, 1.6);
        p.drawLine(QPointF(5.5, 8), QPointF(10.5, 8));
        if (command == 1500)
            p.drawLine(QPointF(8, 5.5), QPointF(8, 10.5));
        break;
    case 709: // company markings
        counter(QRectF(2, 2, 8, 8), red);
        counter(QRectF(10, 2, 8, 8), blue);
        counter(QRectF(2, 10, 8, 8), green);
        counter(QRectF(10, 10, 8, 8), gold);
        break;
    case 701: // units off
        counter(QRectF(4, 4, 12, 12), QColor(150, 150, 120));
        pen(red, 2.2);
        p.drawLine(QPointF(2, 18), QPointF(18, 2));
        break;
    case 703: // objectives
    {
        QPolygonF star;
        for (int k = 0; k < 10; ++k)
        {
            // Subtracting a quarter turn puts the first point straight up, at (10, 2). Ten points
            // alternating between two radii give five tips.
            const double a = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 3.5 : 8.5;
            star << QPointF(10 + std::cos(a) * r, 10.5 + std::sin(a) * r);
        }
        pen(ink, 1.0);
        p.setBrush(gold);
        p.drawPolygon(star);
        break;
    }
    case 801: // visible hexes: an eye
        pen(ink, 1.4);
        p.setBrush(paper);
        p.drawEllipse(QRectF(2, 6, 16, 8));
        p.setBrush(blue);
        p.drawEllipse(QPointF(10, 10), 3, 3);
        break;
    case 805: // reachable hexes
    {
        QPolygonF hexa;
        for (int k = 0; k < 6; ++k)
            hexa << QPointF(10 + std::cos(k * M_PI / 3) * 8, 10 + std::sin(k * M_PI / 3) * 7);
        pen(green, 1.6);
        p.setBrush(QColor(200, 236, 200));
        p.drawPolygon(hexa);
        arrowHead(QPointF(16, 10), QPointF(1, 0), green);
        break;
    }
    case 705: // contours
        pen(QColor(120, 70, 30), 1.4);
        p.drawEllipse(QPointF(10, 11), 8, 6);
        p.drawEllipse(QPointF(10, 11), 5, 3.5);
        p.drawEllipse(QPointF(10, 11), 2, 1.2);
        break;
    case 704: // full screen
        pen(ink, 1.6);
        p.drawRect(QRectF(5, 5, 10, 10));
        // The directions are diagonals of length √2, so they are divided by that before the call.
        // Without it the heads would come out about 1.4 times too large.
        for (const auto& [tip, dir] : {std::pair{QPointF(1, 1), QPointF(-1, -1)}, std::pair{QPointF(19, 1), QPointF(1, -1)},
                                       std::pair{QPointF(1, 19), QPointF(-1, 1)}, std::pair{QPointF(19, 19), QPointF(1, 1)}})
            arrowHead(tip, dir / std::sqrt(2.0), ink);
        break;
    case 708: // jump: a small map with a marker
        pen(ink, 1.2);
        p.setBrush(QColor(150, 190, 120));
        p.drawRect(QRectF(2, 4, 16, 12));
        p.setBrush(red);
        p.drawEllipse(QPointF(12, 9), 2.5, 2.5);
        break;
    case 1503: // next stack
        counter(QRectF(2, 6, 9, 9), gold);
        pen(green, 2.0);
        p.drawLine(QPointF(12, 10.5), QPointF(16, 10.5));
        arrowHead(QPointF(19, 10.5), QPointF(1, 0), green);
        break;
    case 902: // fixed units: a pin
        pen(ink, 1.4);
        p.drawLine(QPointF(10, 10), QPointF(10, 19));
        p.setBrush(red);
        p.drawEllipse(QPointF(10, 7), 5, 5);
        break;
    case 901: // spotted units
        pen(ink, 1.4);
        p.setBrush(paper);
        p.drawEllipse(QRectF(1, 7, 13, 7));
        p.setBrush(ink);
        p.drawEllipse(QPointF(7.5, 10.5), 2, 2);
        pen(red, 2.2);
        p.drawLine(QPointF(17, 3), QPointF(17, 12));
        // A single point drawn with the round 2.2 pen becomes a dot, which completes the
        // exclamation mark begun by the line above.
        p.drawPoint(QPointF(17, 16.5));
        break;
    case 904: // moved units
        pen(grey, 1.6);
        p.drawLine(QPointF(2, 15), QPointF(10, 9));
        counter(QRectF(10, 3, 8, 8), gold);
        break;
    case 905: // target units
        pen(red, 1.6);
        p.drawEllipse(QPointF(10, 10), 7.5, 7.5);
        p.drawEllipse(QPointF(10, 10), 3.5, 3.5);
        p.setBrush(red);
        p.drawEllipse(QPointF(10, 10), 1.2, 1.2);
        break;
    case 903: // organisation: a tree
        pen(ink, 1.3);
        p.drawLine(QPointF(10, 6), QPointF(10, 10));
        p.drawLine(QPointF(4, 10), QPointF(16, 10));
        p.drawLine(QPointF(4, 10), QPointF(4, 13));
        p.drawLine(QPointF(16, 10), QPointF(16, 13));
        counter(QRectF(7, 1, 6, 5), blue);
        counter(QRectF(1, 13, 6, 5), gold);
        counter(QRectF(13, 13, 6, 5), gold);
        break;
    case 1401: // help
        pen(blue, 1.6);
        p.setBrush(paper);
        p.drawEllipse(QPointF(10, 10), 8, 8);
        // The text is placed by centring it in the whole 20 x 20 cell, so it stays in the middle
        // of the circle whatever the width of the glyph.
        p.setFont(font(13, true));
        p.setPen(blue);
        p.drawText(QRectF(0, 0, 20, 20), Qt::AlignCenter, "?");
        break;
    // A number without a picture draws nothing and causes no error. Its cell stays empty but keeps
    // its place, so the following buttons do not shift.
    default:
        break;
    }
}

// The buttons of each strip, in layout order (separators left out).
const std::vector<int>& stripCommands(int strip)
{
    // The position in the list decides the cell, so the order here must match the order of the
    // buttons. The lists are static because the function returns a reference to them. A new
    // command needs a case in toolIcon as well as a place here.
    static const std::vector<int> full = {1705, 101,  102,  103, 201, 305, 301, 302, 304, 303, 306,
                                          401,  402,  502,  1008, 1500, 1501, 709, 701, 703, 801, 805,
                                          705,  704,  708,  1503, 902, 901, 904, 905, 903, 1401};
    // Leaves out 101, 102, 103, 704 and 1401 from the full list, which makes 27 cells instead of
    // 32.
    static const std::vector<int> middle = {1705, 201, 305, 301, 302, 304, 303, 306, 401, 402, 502, 1008, 1500, 1501,
                                            709,  701, 703, 801, 805, 705, 708, 1503, 902, 901, 904, 905, 903};
    // Drops six more, 306, 1500, 1501, 709, 705 and 902, down to 21 cells.
    static const std::vector<int> narrow = {1705, 201, 305, 301, 302, 304, 303, 401, 402, 502, 1008,
                                            701,  703, 801, 805, 708, 1503, 901, 904, 905, 903};
    // Any number other than 3 or 2 gets the narrow list, so an unexpected strip is not reported.
    return strip == 3 ? full : strip == 2 ? middle : narrow;
}

// The width follows from the list, 20 pixels for each command: strip 1 is 420 wide, strip 2 is 540
// and strip 3 is 640.
Artwork toolbar(int strip)
{
    const auto& commands = stripCommands(strip);
    Artwork a = small("Toolbar" + std::to_string(strip), 20 * int(commands.size()), 20, Mask::White);
    a.trueColour = true;
    for (size_t i = 0; i < commands.size(); ++i)
    {
        // Each icon gets its own small canvas and painter. A stroke that runs past the edge is cut
        // off there instead of marking the neighbouring button, and pens or brushes do not carry
        // over from one icon to the next.
        QImage icon = canvas(20, 20);
        QPainter ip(&icon);
        toolIcon(ip, commands[i]);
        // Painting on the icon is finished before the image is read as the source of the copy
        // below.
        ip.end();
        QPainter p(&a.image);
        p.drawImage(int(i) * 20, 0, icon);
    }
    return a;
}

// Image lists: 18 x 12 images, white transparent.
void levelBadge(QPainter& p, QPointF at, int level)
{
    // Formation levels 0-6 (division down to squad) and 7 (a unit), in the marks of the map symbols.
    smooth(p);
    // The box starts 3 below the top of the cell, which keeps a band free above it for the marks
    // that show the level.
    const QRectF box(at.x() + 2, at.y() + 3, 14, 8);
    p.setPen(QPen(QColor(20, 20, 20), 1.0));
    p.setBrush(level == 7 ? QColor(220, 200, 120) : QColor(236, 232, 214));
    p.drawRect(box);
    p.setPen(QPen(QColor(20, 20, 20), 1.1));
    // A unit is marked by the diagonals inside its box and returns early, so it gets no marks
    // above. Without the return it would fall through to the dots.
    if (level == 7)
    {
        p.drawLine(box.topLeft(), box.bottomRight());
        p.drawLine(box.bottomLeft(), box.topRight());
        return;
    }
    const double y = at.y() + 1.5;
    if (level <= 1)
    {
        // Level 0 has two crosses, centred 2.5 to the left and right of the middle at x 9; level 1
        // has one, exactly in the middle.
        for (int k = 0; k < (level == 0 ? 2 : 1); ++k)
        {
            const double x = at.x() + 9 + (level == 0 ? (k ? 2.5 : -2.5) : 0);
            p.drawLine(QPointF(x - 1.5, y - 1.3), QPointF(x + 1.5, y + 1.3));
            p.drawLine(QPointF(x - 1.5, y + 1.3), QPointF(x + 1.5, y - 1.3));
        }
    }
    else if (level <= 4)
    {
        // The number of bars falls as the level rises: 3 for level 2, 2 for level 3 and 1 for
        // level 4. Subtracting (n - 1) / 2.0 centres the row, so three bars stand at x 6.5, 9 and
        // 11.5, and two at 7.75 and 10.25.
        for (int k = 0, n = 5 - level; k < n; ++k)
        {
            const double x = at.x() + 9 + (k - (n - 1) / 2.0) * 2.5;
            p.drawLine(QPointF(x, y - 1.4), QPointF(x, y + 1.4));
        }
    }
    else
    {
        p.setBrush(QColor(20, 20, 20));
        // Level 5 gets three dots at x 6, 9 and 12, level 6 a single one at 9.
        for (int k = 0, n = level == 5 ? 3 : 1; k < n; ++k)
            p.drawEllipse(QPointF(at.x() + 9 + (k - (n - 1) / 2.0) * 3, y), 0.9, 0.9);
    }
}

Artwork star()
{
    Artwork a = small("Star", 18, 12, Mask::White);
    QPainter p(&a.image);
    smooth(p);
    QPolygonF s;
    for (int k = 0; k < 10; ++k)
    {
        // A star with one tip up reaches further above its centre than below it. Centring it at y
        // 6.5 instead of 6 balances this: the tip is at 0.9 and the lower points at about 11.0,
        // inside the height of 12.
        const double ang = k * M_PI / 5 - M_PI / 2, r = k % 2 ? 2.3 : 5.6;
        s << QPointF(9 + std::cos(ang) * r, 6.5 + std::sin(ang) * r);
    }
    p.setPen(QPen(QColor(90, 60, 10), 0.8));
    p.setBrush(QColor(236, 186, 40));
    p.drawPolygon(s);
    return a;
}

// The width of 144 is eight cells of 18, one for each level, and the level is also the index of
// the image. Adding a level means changing the width and the loop together.
Artwork orgs()
{
    Artwork a = small("Orgs", 144, 12, Mask::White);
    QPainter p(&a.image);
    for (int level = 0; level < 8; ++level)
        levelBadge(p, QPointF(level * 18, 0), level);
    return a;
}

Artwork players()
{
    constexpr int kIcons = 17; // icon 0 unused by the rosters, then players 1 to 16
    Artwork a = small("Players", 18 * kIcons, 12, Mask::White);
    QPainter p(&a.image);
    smooth(p);
    for (int i = 0; i < kIcons; ++i)
    {
        const QRectF r(i * 18 + 1.5, 0.5, 15, 11);
        // The pen is set again on each pass because drawing the number changes it.
        p.setPen(QPen(QColor(30, 30, 30), 1.0));
        // Steps of 47 degrees around the colour wheel, wrapped at 360, keep successive players
        // well apart: player 1 has hue 47, player 2 has 94, and player 8 wraps from 376 to 16. As
        // 47 and 360 share no factor, none of the 16 hues repeats.
        p.setBrush(i == 0 ? QColor(180, 180, 180) : QColor::fromHsv((i * 47) % 360, 140, 200));
        p.drawRoundedRect(r, 2, 2);
        if (i > 0)
        {
            p.setFont(font(9, true));
            p.setPen(QColor(20, 20, 20));
            p.drawText(r, Qt::AlignCenter, QString::number(i));
        }
    }
    return a;
}

} // namespace

// Only appends to the list. The callbacks capture nothing and reach the sink through the context
// they are given, so no picture is drawn until an entry is run.
void addResources(std::vector<Entry>& entries)
{
    entries.push_back({"resources/cursors", [](Context& c) {
                           c.sink.add(moveCursor());
                           c.sink.add(fireCursor());
                           // Hot spots: resource number, x, y.
                           c.sink.addText("resources/Cursors.txt", "1 1 1\n2 15 15\n");
                       }});
    entries.push_back({"resources/icons", [](Context& c) {
                           c.sink.add(programIcon("ProgramIcon_lg", 32));
                           c.sink.add(programIcon("ProgramIcon_sm", 16));
                           // Each size is drawn afresh from the scaled coordinates, not resized
                           // from one bitmap, so edges stay sharp at 256 as well as at 16.
                           for (int size : {16, 32, 48, 64, 128, 256})
                               c.sink.addBytes("icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                                                   "/apps/torvale.png",
                                               programIconPng(size));
                       }});
    entries.push_back({"resources/toolbars", [](Context& c) {
                           // The loop number picks the command list and also ends the file name,
                           // giving Toolbar1 to Toolbar3 from the narrowest to the widest.
                           for (int strip = 1; strip <= 3; ++strip)
                               c.sink.add(toolbar(strip));
                       }});
    entries.push_back({"resources/imagelists", [](Context& c) {
                           c.sink.add(star());
                           c.sink.add(orgs());
                           c.sink.add(players());
                       }});
}

} // namespace artgen
