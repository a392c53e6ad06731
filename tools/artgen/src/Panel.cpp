// The hex panel's plain pictures, the targeting backgrounds, the turn banner, the cover and the
// victory pictures.
#include "Models.h"
#include "Nations.h"
#include "Sheets.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>

namespace artgen
{

namespace
{

// Every picture below starts here as a single opaque image without a pair. The dark grey fill
// remains visible wherever the drawing leaves a margin, as around the two halves of the wreck box.
Artwork plain(const std::string& name, int w, int h, bool trueColour = false)
{
    Artwork art;
    art.name = name;
    art.pair = false;
    art.mask = Mask::Plain;
    art.trueColour = trueColour;
    art.image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    art.image.fill(QColor(30, 32, 30));
    return art;
}

// A dark brushed-metal panel texture.
void panelTexture(QImage& img, QRect r, QColor base, uint64_t seed)
{
    // The callers run this before they open a painter on the image, since it writes straight into
    // the scan lines. The rectangle must lie inside an image of 32-bit pixels, because nothing is
    // clipped here.
    Rng rng(seed);
    for (int y = r.top(); y <= r.bottom(); ++y)
    {
        // Each row gets one brightness between 0.88 and 1.0, from a sine whose phase is shifted a
        // little at random. That gives the horizontal streaks of brushed metal, and the factor per
        // pixel below adds the fine grain.
        const double band = 0.94 + 0.06 * std::sin(y * 0.9 + rng.unit());
        QRgb* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x)
        {
            const double k = band * (0.96 + 0.06 * rng.unit());
            // The image is premultiplied while rgba() is not, so the two agree only for opaque
            // colours. A translucent base would need converting first.
            line[x] = shade(base, k).rgba();
        }
    }
}

// Light on the top and left edges makes the panel look raised; passing the two colours the other
// way round makes it look pressed in. The lines are centred on the rectangle's edges, so callers
// inset it by 0.75, half the default width, to keep the whole line inside the picture.
void bevel(QPainter& p, QRectF r, QColor light, QColor dark, double w = 1.5)
{
    p.setPen(QPen(light, w));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QPen(dark, w));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}

Artwork blankTile()
{
    Artwork a = plain("Info/BlankboxH", 64, 125);
    panelTexture(a.image, a.image.rect(), QColor(48, 52, 50), 11);
    // Rivets that tile seamlessly: one at the top and one at the bottom of the tile.
    QPainter p(&a.image);
    smooth(p);
    // Both rivets sit 8 pixels from their edge (125 - 8 = 117) and in the middle of the width, so
    // none is cut where tiles meet. The dark ellipse goes first, half a pixel lower and to the
    // right, as the shadow.
    for (double y : {8.0, 117.0})
    {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(28, 30, 30));
        p.drawEllipse(QPointF(32.5, y + 0.5), 2.6, 2.6);
        p.setBrush(QColor(90, 96, 92));
        p.drawEllipse(QPointF(32, y), 2.2, 2.2);
    }
    return a;
}

Artwork terrainBox()
{
    Artwork a = plain("Info/TerrainH", 125, 125);
    panelTexture(a.image, a.image.rect(), QColor(44, 54, 46), 12);
    QPainter p(&a.image);
    smooth(p);
    // A faint hexagon around the centre, where details mode writes the hexside names.
    QPolygonF hexa;
    // Corner 0 points to the right, which gives a hexagon with flat top and bottom. It reaches 44
    // pixels to each side but only about 35 up and down, as 40 is multiplied by the sine of 60
    // degrees.
    for (int k = 0; k < 6; ++k)
        hexa << QPointF(62.5 + std::cos(k * M_PI / 3) * 44, 62.5 + std::sin(k * M_PI / 3) * 40);
    p.setPen(QPen(QColor(62, 74, 64), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPolygon(hexa);
    bevel(p, QRectF(0.75, 0.75, 123.5, 123.5), QColor(90, 104, 92), QColor(20, 24, 20));
    return a;
}

Artwork namePlate(const std::string& name, int w)
{
    Artwork a = plain(name, w, 30);
    QPainter p(&a.image);
    smooth(p);
    // The gradient runs only downwards, so plates of any width get the same brass look. Only the
    // bevel and the right screw depend on w.
    QLinearGradient g(0, 0, 0, 30);
    g.setColorAt(0, QColor(150, 132, 88));
    g.setColorAt(0.5, QColor(116, 100, 62));
    g.setColorAt(1, QColor(84, 72, 44));
    p.fillRect(QRect(0, 0, w, 30), g);
    bevel(p, QRectF(0.75, 0.75, w - 1.5, 28.5), QColor(196, 178, 126), QColor(46, 38, 22));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(60, 50, 30));
    p.drawEllipse(QPointF(4.5, 15), 1.6, 1.6);
    p.drawEllipse(QPointF(w - 4.5, 15), 1.6, 1.6);
    return a;
}

Artwork wreckBox()
{
    Artwork a = plain("Info/WreckBox", 520, 125);
    QPainter p(&a.image);
    smooth(p);
    // The halves follow the layout of the nationality boxes: normal on the left, selected with a
    // yellow frame on the right. Each is 260 wide with a margin of one pixel, so the second
    // rectangle starts at 261.
    for (int half = 0; half < 2; ++half)
    {
        const QRectF r(half * 260 + 1, 1, 258, 123);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, half ? QColor(96, 70, 40) : QColor(60, 42, 34));
        g.setColorAt(1, QColor(24, 18, 16));
        p.fillRect(r, g);
        // Scorch marks.
        Rng rng(uint64_t(half) + 21);
        // The seed is 21 for the left half and 22 for the right, so their marks differ but stay
        // the same from run to run. The frame is drawn after the marks of its own half and lies
        // over them.
        p.setPen(Qt::NoPen);
        for (int k = 0; k < 14; ++k)
        {
            p.setBrush(QColor(18, 14, 12));
            p.drawEllipse(QPointF(r.left() + rng.range(10, 248), rng.range(20, 110)), rng.range(4, 14), rng.range(3, 9));
        }
        p.setPen(QPen(half ? QColor(250, 200, 60) : QColor(150, 60, 40), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
    return a;
}

Artwork arrowButton(const std::string& name, bool right, int state)
{
    // state 0 up, 1 pressed, 2 off
    Artwork a = plain(name, 20, 62);
    // The seed depends on the direction alone, so the three states of one arrow share the same
    // grain and it does not jump when the button changes state.
    panelTexture(a.image, a.image.rect(), state == 1 ? QColor(70, 76, 72) : QColor(56, 62, 58), right ? 31 : 32);
    QPainter p(&a.image);
    smooth(p);
    if (state == 1)
        bevel(p, QRectF(0.75, 0.75, 18.5, 60.5), QColor(24, 26, 24), QColor(110, 118, 112));
    else
        bevel(p, QRectF(0.75, 0.75, 18.5, 60.5), QColor(110, 118, 112), QColor(24, 26, 24));
    // A pressed arrow moves one pixel right and down, together with the swapped bevel above: the
    // tip of the right arrow goes from (15, 31) to (16, 32).
    const double dx = state == 1 ? 1 : 0;
    // The off state shows a red cross in place of the triangle and is finished here, so it looks
    // the same for both directions apart from the grain.
    if (state == 2)
    {
        p.setPen(QPen(QColor(150, 60, 50), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(5, 25), QPointF(15, 37));
        p.drawLine(QPointF(15, 25), QPointF(5, 37));
        return a;
    }
    QPolygonF tri = right ? QPolygonF({QPointF(6 + dx, 21 + dx), QPointF(15 + dx, 31 + dx), QPointF(6 + dx, 41 + dx)})
                          : QPolygonF({QPointF(14 + dx, 21 + dx), QPointF(5 + dx, 31 + dx), QPointF(14 + dx, 41 + dx)});
    p.setPen(QPen(QColor(20, 20, 20), 1.0));
    p.setBrush(QColor(230, 206, 90));
    p.drawPolygon(tri);
    return a;
}

// Six 260 x 120 tiles, two across and three down.
Artwork backdrop(const std::string& name, int kind)
{
    Artwork a = plain(name, 520, 360, true);
    QPainter p(&a.image);
    smooth(p);
    for (int t = 0; t < 6; ++t)
    {
        // Tiles are counted across and then down: tile 3 starts at (260, 120).
        const QRect r((t % 2) * 260, (t / 2) * 120, 260, 120);
        // The clip is set in picture coordinates, before the origin moves to the tile's corner;
        // from there on each scene draws in 0-260 by 0-120. The clip cuts off clouds and sandbags
        // that reach over the edge, and without the restore at the end the offsets would add up
        // from tile to tile.
        p.save();
        p.setClipRect(r);
        p.translate(r.topLeft());
        // The seeds of the kinds do not overlap (0-5, 10-15, 20-25, 30-35), so every tile has a
        // scene of its own.
        Rng rng(uint64_t(kind * 10 + t));
        if (kind == 0)
        {
            // Sky with clouds.
            QLinearGradient g(0, 0, 0, 120);
            // The top of the sky gets lighter from tile to tile, from (70, 120, 190) for tile 0 to
            // (100, 140, 190) for tile 5.
            g.setColorAt(0, QColor(70 + t * 6, 120 + t * 4, 190));
            g.setColorAt(1, QColor(170, 196, 226));
            p.fillRect(QRect(0, 0, 260, 120), g);
            for (int c = 0; c < 5; ++c)
            {
                const QPointF at(rng.range(0, 260), rng.range(15, 105));
                for (int k = 0; k < 7; ++k)
                {
                    p.setPen(Qt::NoPen);
                    p.setBrush(QColor(240, 242, 246, 220));
                    p.drawEllipse(at + QPointF(rng.range(-30, 30), rng.range(-6, 6)), rng.range(10, 24), rng.range(6, 12));
                }
            }
        }
        else if (kind == 1)
        {
            // The sea.
            QLinearGradient g(0, 0, 0, 120);
            g.setColorAt(0, QColor(150, 180, 210));
            g.setColorAt(0.25, QColor(40, 84, 130));
            g.setColorAt(1, QColor(22, 52, 90));
            p.fillRect(QRect(0, 0, 260, 120), g);
            p.setPen(QPen(QColor(200, 220, 236), 1.2));
            for (int k = 0; k < 40; ++k)
            {
                // Waves start at 34, just under the horizon, which the gradient puts at 30 (a
                // quarter of 120). Their length grows with y for depth: the factor is about 0.6 at
                // the top and nearly 2 at the bottom.
                const double y = rng.range(34, 118), x = rng.range(0, 260), w = rng.range(4, 14) * (y / 60);
                p.drawLine(QPointF(x, y), QPointF(x + w, y - 1));
            }
        }
        else
        {
            // A firing position: ground, sandbags, a gun pit; side 0 and side 1 in their own light.
            const bool side1 = kind == 3;
            QLinearGradient g(0, 0, 0, 120);
            g.setColorAt(0, side1 ? QColor(170, 150, 120) : QColor(140, 160, 176));
            g.setColorAt(0.35, side1 ? QColor(150, 130, 90) : QColor(110, 128, 90));
            g.setColorAt(1, side1 ? QColor(110, 92, 62) : QColor(76, 92, 58));
            p.fillRect(QRect(0, 0, 260, 120), g);
            p.setPen(Qt::NoPen);
            for (int k = 0; k < 22; ++k)
            {
                const QPointF at(rng.range(0, 260), rng.range(70, 120));
                p.setBrush(k % 2 ? QColor(190, 172, 120) : QColor(160, 142, 96));
                p.drawEllipse(at, 10, 5);
            }
            // The pit is drawn last, over the sandbags. Its centre stays between 60 and 200 and
            // its half width is 40, so it never touches the sides of the tile.
            p.setBrush(QColor(60, 50, 40));
            p.drawEllipse(QPointF(rng.range(60, 200), 100), 40, 10);
        }
        p.restore();
    }
    return a;
}

// Two 266 x 137 frames stacked: side 0 on top, side 1 below. The turn numbers are written
// over it at (44, 115) and (78, 115).
Artwork turnBox()
{
    Artwork a = plain("TurnBox", 266, 274, true);
    QPainter p(&a.image);
    smooth(p);
    const QColor sides[2] = {QColor(60, 90, 130), QColor(140, 56, 40)};
    for (int s = 0; s < 2; ++s)
    {
        const QRectF r(0, s * 137, 266, 137);
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, sides[s].lighter(130));
        g.setColorAt(0.55, sides[s]);
        g.setColorAt(1, sides[s].darker(170));
        p.fillRect(r, g);
        p.setPen(QPen(QColor(230, 200, 90), 3));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(3, 3, -3, -3), 8, 8);
        p.setFont(font(26, true));
        p.setPen(QColor(20, 20, 20));
        // The dark copy, two pixels lower and to the right, has to come first so that the light
        // text lies on top of it.
        p.drawText(QRectF(r.left() + 2, r.top() + 20, 266, 50), Qt::AlignCenter, "NEXT TURN");
        p.setPen(QColor(250, 240, 210));
        p.drawText(QRectF(r.left(), r.top() + 18, 266, 50), Qt::AlignCenter, "NEXT TURN");
        // The number box: dark, so that the yellow numbers read.
        p.setPen(QPen(QColor(230, 200, 90), 1.5));
        p.setBrush(QColor(20, 20, 22));
        p.drawRoundedRect(QRectF(r.left() + 16, r.top() + 92, 86, 32), 4, 4);
        p.setFont(font(11, true));
        p.setPen(QColor(230, 220, 190));
        p.drawText(QRectF(r.left() + 18, r.top() + 78, 86, 14), Qt::AlignLeft, "TURN");
        // The slash is centred at x 62, in the gap between the two places where the turn numbers
        // are written.
        p.drawText(QRectF(r.left() + 52, r.top() + 100, 20, 20), Qt::AlignCenter, "/");
        // A hex motif on the right.
        for (int k = 0; k < 3; ++k)
        {
            QPolygonF hexa;
            for (int i = 0; i < 6; ++i)
                hexa << QPointF(r.left() + 170 + k * 26 + std::cos(i * M_PI / 3) * 14,
                                r.top() + 104 + (k % 2) * 12 + std::sin(i * M_PI / 3) * 12);
            p.setPen(QPen(QColor(230, 200, 90, 200), 1.5));
            p.setBrush(QColor(255, 255, 255, 30));
            p.drawPolygon(hexa);
        }
    }
    return a;
}

// The introduction picture: an evening valley with hexes laid over it and the title.
Artwork cover()
{
    Artwork a = plain("cover", 640, 480, true);
    QPainter p(&a.image);
    smooth(p);
    QLinearGradient sky(0, 0, 0, 300);
    sky.setColorAt(0, QColor(40, 48, 86));
    sky.setColorAt(0.6, QColor(196, 120, 80));
    sky.setColorAt(1, QColor(236, 190, 120));
    p.fillRect(QRect(0, 0, 640, 480), sky);
    Rng rng(99);
    // Hills in layers.
    for (int layer = 0; layer < 4; ++layer)
    {
        // Layers go from far to near, each with its base 55 pixels lower and a darker colour, so
        // that a nearer hill covers the foot of the one behind. The outline starts and ends at the
        // bottom corners, and steps of 16 land exactly on the right edge at 640.
        QPolygonF hill;
        hill << QPointF(0, 480);
        const double base = 250 + layer * 55;
        for (int x = 0; x <= 640; x += 16)
            hill << QPointF(x, base - 40 * std::sin(x * 0.01 + layer * 1.7) - 16 * std::sin(x * 0.037 + layer));
        hill << QPointF(640, 480);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60 - layer * 10, 70 - layer * 6 + 20, 50 - layer * 8));
        p.drawPolygon(hill);
    }
    // A hex grid over the near ground.
    p.setPen(QPen(QColor(240, 220, 160, 90), 1.2));
    p.setBrush(Qt::NoBrush);
    for (int col = 0; col < 16; ++col)
        for (int row = 0; row < 5; ++row)
        {
            // Columns are 45 apart, one and a half times the radius of 30, and odd columns are
            // shifted down by half a row. This is the usual layout of hexes with flat tops,
            // pressed flat to look like ground seen at a slant.
            const double cx = col * 45, cy = 350 + row * 26 + (col % 2) * 13;
            QPolygonF hexa;
            for (int i = 0; i < 6; ++i)
                hexa << QPointF(cx + std::cos(i * M_PI / 3) * 30, cy + std::sin(i * M_PI / 3) * 13);
            p.drawPolygon(hexa);
        }
    // A tank on the ridge, seen against the sky.
    Model tank;
    addMachine(tank, Machine::Tank, QColor(40, 44, 36));
    // An elevation of 8 degrees looks at the tank almost level, so it shows as a silhouette. The
    // last argument caps the scale if the box would allow more.
    Camera cam = fitCamera(tank, 100, 8, QRectF(380, 230, 180, 70), 30);
    cam.outline = 0.5;
    render(p, tank, cam);
    p.setFont(font(64, true));
    p.setPen(QColor(30, 24, 20));
    p.drawText(QRectF(4, 64, 640, 90), Qt::AlignHCenter | Qt::AlignVCenter, "TORVALE");
    p.setPen(QColor(250, 236, 196));
    p.drawText(QRectF(0, 60, 640, 90), Qt::AlignHCenter | Qt::AlignVCenter, "TORVALE");
    p.setFont(font(16, false));
    p.drawText(QRectF(0, 150, 640, 30), Qt::AlignHCenter, "tactical battles on a hex map");
    return a;
}

// The nationalities of the demo battle's two sides, whose counter colours the victory pictures
// wear: "avictory" is side 0's win (the Republicans), "xvictory" side 1's (the Nationalists).
constexpr int kSide0Nation = 41; // Republican
// These are indices into nationalityWords(). nationLook() gives both numbers fixed hues, 212 for
// 40 and 12 for 41, instead of a place on the colour wheel.
constexpr int kSide1Nation = 40; // Nationalist

// The victory screen shows its picture centred on the screen with the Victory dialog centred over
// it, so the picture is made as large as the screens the game is played on and keeps its
// emblem around the middle, where the dialog stands: the word above it, the wreath's two
// branches beside it, a row of stars below it, and rays out to the edges.
constexpr int kVictoryWidth = 1920;
// The emblem is measured in pixels from the centre, so another size here changes only how much
// background surrounds it. The word begins 385 above the centre, which makes 770 the least height
// that still shows it.
constexpr int kVictoryHeight = 1200;

// The outcome is used directly as an index into the three colours and must be 0, 1 or 2.
Artwork victory(const std::string& name, int outcome)
{
    // outcome 0: side 0 wins, 1: side 1 wins, 2: drawn
    Artwork a = plain(name, kVictoryWidth, kVictoryHeight, true);
    QPainter p(&a.image);
    smooth(p);
    const QColor colours[3] = {nationLook(kSide0Nation).counter, nationLook(kSide1Nation).counter,
                               QColor(90, 90, 90)};
    const QColor base = colours[outcome];
    const QPointF centre(kVictoryWidth / 2.0, kVictoryHeight / 2.0);
    // The radius is 1152, slightly more than the 1132 or so from the centre to a corner, so the
    // shading spans the whole picture without a flat rim.
    QRadialGradient g(centre, kVictoryWidth * 0.6);
    g.setColorAt(0, base.lighter(150));
    g.setColorAt(1, base.darker(200));
    p.fillRect(a.image.rect(), g);
    // Rays from the middle to the edges, every other one a little lighter.
    p.setPen(Qt::NoPen);
    const int rays = 36;
    const double reach = kVictoryWidth;
    // The circle is cut into 36 wedges of 10 degrees and every second one is painted. The reach of
    // 1920 puts their outer ends well outside the picture, so only straight rays are seen.
    for (int k = 0; k < rays; k += 2)
    {
        const double a0 = 2 * M_PI * k / rays, a1 = 2 * M_PI * (k + 1) / rays;
        QPolygonF ray;
        ray << centre << centre + QPointF(std::cos(a0), std::sin(a0)) * reach
            << centre + QPointF(std::cos(a1), std::sin(a1)) * reach;
        p.setBrush(QColor(255, 255, 255, 22));
        p.drawPolygon(ray);
    }
    // The wreath: two branches rising from below the middle on both sides, open at the top for
    // the word, or broken on one side for a draw. Each branch is a stem with pairs of leaves
    // pointing up along it and outwards.
    const QColor leaf = outcome == 2 ? QColor(150, 150, 140) : QColor(196, 170, 70);
    const double rx = 430, ry = 270;
    const int steps = 26;
    // Angles are in picture coordinates with y pointing down, so an angle of half pi is the bottom
    // of the ellipse. The left branch mirrors the angle, which flips x and keeps y, and both
    // branches therefore start at the same point.
    auto branchPoint = [&](double along, double side)
    {
        const double ang = side < 0 ? M_PI - along : along;
        return centre + QPointF(std::cos(ang) * rx, std::sin(ang) * ry);
    };
    for (double side : {-1.0, 1.0})
    {
        QPainterPath stem;
        for (int k = 0; k <= steps; ++k)
        {
            // Each branch climbs 126 degrees from the bottom and ends 36 degrees above the
            // horizontal, about 348 to the side and 159 above the centre. That leaves the top open
            // beneath the word.
            const QPointF at = branchPoint(M_PI / 2 - (k / double(steps)) * (M_PI * 0.7), side);
            if (k == 0)
                stem.moveTo(at);
            else
                stem.lineTo(at);
        }
        p.setPen(QPen(QColor(60, 80, 30), 5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(stem);
        // Leaves begin at step 1, since step 0 is the bottom point that both branches share.
        for (int k = 1; k <= steps; ++k)
        {
            // For a draw the right branch has no leaves at steps 11 to 14, while its stem, already
            // drawn, runs on through the gap.
            if (outcome == 2 && side > 0 && k > 10 && k < 15)
                continue;
            const double along = M_PI / 2 - (k / double(steps)) * (M_PI * 0.7);
            const QPointF at = branchPoint(along, side);
            // A tiny step further up the branch gives its direction here. As this is measured
            // between drawn points, it is right for the mirrored side too, and atan2 fits rotate()
            // without a change of sign because y points down in both. Where the right branch runs
            // straight up it gives -90, and the two leaves point to -130 and -50.
            const QPointF ahead = branchPoint(along - 0.01, side) - at;
            const double up = std::atan2(ahead.y(), ahead.x()) * 180 / M_PI;
            for (double lean : {-40.0, 40.0})
            {
                p.save();
                p.translate(at);
                p.rotate(up + lean);
                p.setPen(QPen(QColor(40, 70, 30), 2));
                p.setBrush(leaf);
                // The centre is one half length out, so the leaf starts on the stem and its tip
                // lies 40 pixels away.
                p.drawEllipse(QPointF(20, 0), 20, 8);
                p.restore();
            }
        }
    }
    // The word above the middle, shadowed.
    p.setFont(font(96, true));
    const QString word = outcome == 2 ? "DRAW" : "VICTORY";
    const QRectF wordBox(0, centre.y() - 385, kVictoryWidth, 120);
    p.setPen(QColor(20, 20, 20));
    p.drawText(wordBox.translated(5, 5), Qt::AlignCenter, word);
    p.setPen(QColor(250, 240, 200));
    p.drawText(wordBox, Qt::AlignCenter, word);
    // A row of stars below the middle.
    for (int k = -3; k <= 3; ++k)
    {
        const QPointF at = centre + QPointF(k * 70, 335);
        QPolygonF star;
        for (int i = 0; i < 10; ++i)
        {
            // Corners alternate between radius 26 and 11 in steps of 36 degrees. Starting at minus
            // a quarter turn puts the first point at the top.
            const double r = i % 2 ? 11 : 26;
            const double ang = -M_PI / 2 + i * M_PI / 5;
            star << at + QPointF(std::cos(ang) * r, std::sin(ang) * r);
        }
        p.setPen(QPen(QColor(20, 20, 20), 2));
        p.setBrush(outcome == 2 ? QColor(200, 200, 190) : QColor(250, 226, 120));
        p.drawPolygon(star);
    }
    return a;
}

} // namespace

// Only the names and drawing functions are registered here; a picture is made when its entry is
// called with a context. One entry may add several pictures, as the arrows, firing positions and
// victory pictures do.
void addPanel(std::vector<Entry>& entries)
{
    entries.push_back({"Info/BlankboxH", [](Context& c) { c.sink.add(blankTile()); }});
    entries.push_back({"Info/TerrainH", [](Context& c) { c.sink.add(terrainBox()); }});
    entries.push_back({"Info/UnitName", [](Context& c) { c.sink.add(namePlate("Info/UnitName", 96)); }});
    entries.push_back({"Info/WeaponName", [](Context& c) { c.sink.add(namePlate("Info/WeaponName", 56)); }});
    entries.push_back({"Info/WreckBox", [](Context& c) { c.sink.add(wreckBox()); }});
    entries.push_back({"Info/arrows", [](Context& c) {
                           // The order must match the state numbers of arrowButton(), because the
                           // index selects both the suffix and the look: s = 2 gives "Off" and the
                           // red cross.
                           const char* states[3] = {"Up", "Down", "Off"};
                           for (int right = 0; right < 2; ++right)
                               for (int s = 0; s < 3; ++s)
                                   c.sink.add(arrowButton(std::string("Info/Arrow") + (right ? "Right" : "Left") + states[s], right, s));
                       }});
    entries.push_back({"Info/Clouds", [](Context& c) { c.sink.add(backdrop("Info/Clouds", 0)); }});
    entries.push_back({"Info/Water", [](Context& c) { c.sink.add(backdrop("Info/Water", 1)); }});
    entries.push_back({"Info/Firebase", [](Context& c) {
                           c.sink.add(backdrop("Info/Firebase0", 2));
                           c.sink.add(backdrop("Info/Firebase1", 3));
                       }});
    entries.push_back({"TurnBox", [](Context& c) { c.sink.add(turnBox()); }});
    entries.push_back({"cover", [](Context& c) { c.sink.add(cover()); }});
    entries.push_back({"victory", [](Context& c) {
                           c.sink.add(victory("avictory", 0));
                           c.sink.add(victory("xvictory", 1));
                           c.sink.add(victory("nvictory", 2));
                       }});
}

} // namespace artgen
