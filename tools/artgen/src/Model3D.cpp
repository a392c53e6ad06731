/*
 * Builds solids from flat coloured polygons and paints them with QPainter in a parallel
 * projection. The part builders pass their faces to add, which moves them through the current
 * stack of placements into model coordinates, and closed parts then turn their faces outward.
 * render relies on that winding to drop hidden faces, shades the others and paints them from far
 * to near. Placements must be pushed before the parts they affect, since stored faces no longer
 * follow the stack.
 */
#include "Model3D.h"

#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace artgen
{

double dot(const V3& a, const V3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: x cross y gives z.
V3 cross(const V3& a, const V3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// A zero vector comes back unchanged, which avoids a division by zero for degenerate faces.
V3 normalised(const V3& v)
{
    const double l = std::sqrt(dot(v, v));
    return l > 0 ? v * (1.0 / l) : v;
}

namespace
{

constexpr double kRad = M_PI / 180.0;

// Rotation of a placement: local x, y, z axes expressed in the parent's coordinates.
struct Frame
{
    V3 origin;
    V3 ax{1, 0, 0}, ay{0, 1, 0}, az{0, 0, 1};
    // For points: the origin is added. turn is for directions, which must not be shifted.
    V3 map(const V3& l) const { return origin + ax * l.x + ay * l.y + az * l.z; }
    V3 turn(const V3& l) const { return ax * l.x + ay * l.y + az * l.z; }
};

// Combines the placements from the outermost to the innermost, each being relative to the one
// before. An empty stack gives the identity. Within a placement, yaw is applied first, then pitch
// about the yawed side axis, then roll about the pitched forward axis. A yaw of 90 turns forward
// (0, 1, 0) into (1, 0, 0).
Frame frameOf(const std::vector<Model::Place>& stack)
{
    Frame f;
    for (const Model::Place& p : stack)
    {
        const double y = p.yaw * kRad, t = p.pitch * kRad, r = p.roll * kRad;
        // yaw: clockwise seen from above
        V3 ax{std::cos(y), -std::sin(y), 0}, ay{std::sin(y), std::cos(y), 0}, az{0, 0, 1};
        // pitch: forward axis rises
        const V3 ay2 = ay * std::cos(t) + az * std::sin(t);
        // The up axis tilts back by the same angle, so the axes stay perpendicular.
        const V3 az2 = az * std::cos(t) - ay * std::sin(t);
        // roll about the forward axis
        const V3 ax3 = ax * std::cos(r) - az2 * std::sin(r);
        // Positive roll lowers the right side: at 90 degrees the up axis points to where the right
        // one was.
        const V3 az3 = az2 * std::cos(r) + ax * std::sin(r);
        Frame n;
        // The position is a point in the parent's frame and goes through map; the axes are
        // directions and go through turn.
        n.origin = f.map(p.at);
        n.ax = f.turn(ax3);
        n.ay = f.turn(ay2);
        n.az = f.turn(az3);
        f = n;
    }
    return f;
}

// The mean of the corners, not of the area. The list must not be empty.
V3 centroid(const std::vector<V3>& pts)
{
    V3 c;
    for (const V3& p : pts)
        c = c + p;
    return c * (1.0 / double(pts.size()));
}

// The normal points to the side from which the corners run counter-clockwise; reversing the
// corners flips it. Corners that enclose no area give a zero vector.
V3 normalOf(const std::vector<V3>& pts)
{
    // Newell's method: robust for any planar polygon.
    V3 n;
    for (size_t i = 0; i < pts.size(); ++i)
    {
        const V3& a = pts[i];
        const V3& b = pts[(i + 1) % pts.size()];
        n.x += (a.y - b.y) * (a.z + b.z);
        n.y += (a.z - b.z) * (a.x + b.x);
        n.z += (a.x - b.x) * (a.y + b.y);
    }
    return normalised(n);
}

} // namespace

// Nests a placement inside the current one, for faces added from now on.
void Model::push(const Place& p)
{
    m_stack.push_back(p);
}

// Does nothing on an empty stack. Faces already added keep their position.
void Model::pop()
{
    if (!m_stack.empty())
        m_stack.pop_back();
}

V3 Model::apply(const V3& local) const
{
    return frameOf(m_stack).map(local);
}

// The face is a copy, so its points can be mapped in place. They are final model coordinates
// afterwards.
void Model::add(Face f)
{
    const Frame fr = frameOf(m_stack);
    for (V3& p : f.pts)
        p = fr.map(p);
    m_faces.push_back(std::move(f));
}

namespace
{

// Turns every face of a convex part so that its normal points away from the part's centre.
void orientOutward(std::vector<Face>& faces, size_t first, const V3& centre)
{
    // Starts at the part's first face, as earlier parts have other centres.
    for (size_t i = first; i < faces.size(); ++i)
    {
        Face& f = faces[i];
        // The centre must be in model coordinates like the stored faces, which is why callers pass
        // it through apply. It must also lie strictly inside the part: a face whose plane contains
        // it gives 0 and is not turned.
        if (dot(normalOf(f.pts), centroid(f.pts) - centre) < 0)
            std::reverse(f.pts.begin(), f.pts.end());
    }
}

} // namespace

void Model::box(V3 c, V3 s, const QColor& col)
{
    taperedBox(c, s, 1.0, 1.0, col);
}

// c is the middle of the box and s its full size. The bottom keeps that size, while the top is
// scaled by tx and ty and moved by shiftY. With s.x = 10 and tx = 0.6 the bottom spans -5 to 5
// around c.x and the top -3 to 3.
void Model::taperedBox(V3 c, V3 s, double tx, double ty, const QColor& col, double shiftY)
{
    const size_t first = m_faces.size();
    auto corner = [&](int ix, int iy, int iz) {
        const double fx = iz ? tx : 1.0, fy = iz ? ty : 1.0;
        return V3{c.x + (ix ? 0.5 : -0.5) * s.x * fx, c.y + (iy ? 0.5 : -0.5) * s.y * fy + (iz ? shiftY : 0),
                  c.z + (iz ? 0.5 : -0.5) * s.z};
    };
    // Corner indices (x, y, z), 0 for the low and 1 for the high side: top, bottom, low y, high y,
    // high x, low x. The corners must go round each face; the direction does not matter, as
    // orientOutward settles it.
    const int faces[6][4][3] = {{{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}}, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}},
                                {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{1, 1, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}},
                                {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {1, 0, 1}}, {{0, 1, 0}, {0, 0, 0}, {0, 0, 1}, {0, 1, 1}}};
    for (const auto& f : faces)
    {
        Face face;
        face.colour = col;
        for (const auto& k : f)
            face.pts.push_back(corner(k[0], k[1], k[2]));
        add(face);
    }
    orientOutward(m_faces, first, apply(c));
}

// Stands an outline in the x-y plane up between two heights. It must not be empty, because the
// centre divides by its size, and should be convex, because faces are oriented from that centre.
// Either winding works.
void Model::prism(const std::vector<QPointF>& outline, double z0, double z1, const QColor& col)
{
    const size_t first = m_faces.size();
    Face top, bottom;
    top.colour = bottom.colour = col;
    double cx = 0, cy = 0;
    for (const QPointF& p : outline)
    {
        top.pts.push_back({p.x(), p.y(), z1});
        bottom.pts.push_back({p.x(), p.y(), z0});
        cx += p.x();
        cy += p.y();
    }
    cx /= double(outline.size());
    cy /= double(outline.size());
    add(top);
    add(bottom);
    for (size_t i = 0; i < outline.size(); ++i)
    {
        // The modulo joins the last corner to the first, closing the wall.
        const QPointF a = outline[i], b = outline[(i + 1) % outline.size()];
        Face f;
        f.colour = col;
        f.pts = {{a.x(), a.y(), z0}, {b.x(), b.y(), z0}, {b.x(), b.y(), z1}, {a.x(), a.y(), z1}};
        add(f);
    }
    orientOutward(m_faces, first, apply({cx, cy, (z0 + z1) / 2}));
}

// Approximates a tube from a to b by flat sides around the axis; 6 sides are 60 degrees apart.
// Without caps the ends stay open.
void Model::cylinder(V3 a, V3 b, double r, int sides, const QColor& col, bool caps)
{
    const size_t first = m_faces.size();
    const V3 u = normalised(b - a);
    // The helper must not be nearly parallel to the axis, or the cross product would shrink
    // towards zero. A vertical axis has u.z = 1 and so takes the x axis.
    const V3 helper = std::fabs(u.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    const V3 v = normalised(cross(u, helper)), w = cross(u, v);
    std::vector<V3> ra, rb;
    for (int i = 0; i < sides; ++i)
    {
        const double t = 2 * M_PI * i / sides;
        const V3 o = v * (r * std::cos(t)) + w * (r * std::sin(t));
        ra.push_back(a + o);
        rb.push_back(b + o);
    }
    for (int i = 0; i < sides; ++i)
    {
        Face f;
        f.colour = col;
        // Both rings use the same angles, so equal indices lie opposite each other and the four
        // corners are planar.
        f.pts = {ra[size_t(i)], ra[size_t((i + 1) % sides)], rb[size_t((i + 1) % sides)], rb[size_t(i)]};
        add(f);
    }
    if (caps)
    {
        Face fa, fb;
        fa.colour = fb.colour = col;
        fa.pts = ra;
        fb.pts = rb;
        add(fa);
        add(fb);
    }
    orientOutward(m_faces, first, apply((a + b) * 0.5));
}

// Uses the same ring construction as cylinder, with triangles meeting at the tip and one polygon
// closing the base.
void Model::cone(V3 base, V3 tip, double r, int sides, const QColor& col)
{
    const size_t first = m_faces.size();
    const V3 u = normalised(tip - base);
    const V3 helper = std::fabs(u.z) < 0.9 ? V3{0, 0, 1} : V3{1, 0, 0};
    const V3 v = normalised(cross(u, helper)), w = cross(u, v);
    std::vector<V3> ring;
    for (int i = 0; i < sides; ++i)
    {
        const double t = 2 * M_PI * i / sides;
        ring.push_back(base + v * (r * std::cos(t)) + w * (r * std::sin(t)));
    }
    for (int i = 0; i < sides; ++i)
    {
        Face f;
        f.colour = col;
        f.pts = {ring[size_t(i)], ring[size_t((i + 1) % sides)], tip};
        add(f);
    }
    Face cap;
    cap.colour = col;
    cap.pts = ring;
    add(cap);
    // A point 30 % of the way up the axis is inside the cone. The base centre would not do, as it
    // lies in the plane of the cap.
    orientOutward(m_faces, first, apply(base + (tip - base) * 0.3));
}

// rad holds a radius for each axis, so unequal values give an ellipsoid. Rings run from the top
// pole to the bottom one: with 4 rings the angles are 0, 45, 90, 135 and 180 degrees, giving
// triangles in the first and last band and quads in the two between.
void Model::sphere(V3 c, V3 rad, const QColor& col, int rings, int segments)
{
    const size_t first = m_faces.size();
    auto at = [&](int i, int j) {
        const double th = M_PI * i / rings, ph = 2 * M_PI * j / segments;
        return V3{c.x + rad.x * std::sin(th) * std::cos(ph), c.y + rad.y * std::sin(th) * std::sin(ph),
                  c.z + rad.z * std::cos(th)};
    };
    for (int i = 0; i < rings; ++i)
        for (int j = 0; j < segments; ++j)
        {
            Face f;
            f.colour = col;
            // At a pole the whole ring is a single point, so a quad there would have two equal
            // corners.
            if (i == 0)
                f.pts = {at(0, 0), at(1, j), at(1, j + 1)};
            else if (i == rings - 1)
                f.pts = {at(i, j), at(i, j + 1), at(rings, 0)};
            else
                f.pts = {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j)};
            add(f);
        }
    orientOutward(m_faces, first, apply(c));
}

// c is the middle of the eaves rectangle, w its width in x and l its length in y; the ridge runs
// along y at height h. There is no face underneath.
void Model::gableRoof(V3 c, double w, double l, double h, const QColor& col)
{
    const size_t first = m_faces.size();
    const V3 a{c.x - w / 2, c.y - l / 2, c.z}, b{c.x + w / 2, c.y - l / 2, c.z};
    const V3 cc{c.x + w / 2, c.y + l / 2, c.z}, d{c.x - w / 2, c.y + l / 2, c.z};
    const V3 r0{c.x, c.y - l / 2, c.z + h}, r1{c.x, c.y + l / 2, c.z + h};
    Face s1, s2, g1, g2;
    s1.colour = s2.colour = col;
    // The gable ends get a darker base colour, before any shading by the light.
    g1.colour = g2.colour = QColor(col).darker(115);
    s1.pts = {a, d, r1, r0};
    s2.pts = {b, r0, r1, cc};
    g1.pts = {a, r0, b};
    g2.pts = {d, cc, r1};
    add(s1);
    add(s2);
    add(g1);
    add(g2);
    orientOutward(m_faces, first, apply({c.x, c.y, c.z + h * 0.3}));
}

// A single face has no inside to orient from, so the caller's corner order decides the front: the
// side from which they run counter-clockwise. With twoSided it is drawn from behind as well.
void Model::quad(V3 a, V3 b, V3 c, V3 d, const QColor& col, bool twoSided)
{
    Face f;
    f.colour = col;
    f.pts = {a, b, c, d};
    f.twoSided = twoSided;
    add(f);
}

namespace
{

// Turns the model instead of moving the camera, which then looks along +y. A facing of 90 takes
// (0, 1, 0) to (1, 0, 0), so the forward end points right in the picture.
V3 turnToCamera(const Camera& cam, const V3& p)
{
    const double t = cam.facing * kRad;
    return {p.x * std::cos(t) + p.y * std::sin(t), -p.x * std::sin(t) + p.y * std::cos(t), p.z};
}

} // namespace

QPointF project(const Camera& cam, const V3& p)
{
    const V3 q = turnToCamera(cam, p);
    const double e = cam.elevation * kRad;
    // Picture y grows downwards, hence the minus. Elevation 90 is a plan view where height
    // vanishes, 0 a side view where only height shows; at 30, depth along the ground is halved and
    // height is scaled by about 0.87.
    return {cam.origin.x() + q.x * cam.scale, cam.origin.y() - (q.y * std::sin(e) + q.z * std::cos(e)) * cam.scale};
}

void render(QPainter& p, const Model& m, const Camera& cam)
{
    const double e = cam.elevation * kRad;
    // Unit vector towards the camera, in the coordinates that turnToCamera produces.
    const V3 toCamera{0, -std::cos(e), std::sin(e)};
    const V3 light = normalised(cam.light);
    struct Item
    {
        double depth;
        QPolygonF poly;
        QColor fill;
    };
    std::vector<Item> items;
    for (const Face& f : m.faces())
    {
        std::vector<V3> pts;
        for (const V3& v : f.pts)
            pts.push_back(turnToCamera(cam, v));
        // Taken from the turned points, so that it can be compared with both toCamera and light.
        V3 n = normalOf(pts);
        double facing = dot(n, toCamera);
        // Faces seen from behind or edge-on are skipped. A two-sided one stays, with its normal
        // flipped so that the visible side is the one that gets lit.
        if (facing <= 1e-6)
        {
            if (!f.twoSided)
                continue;
            n = n * -1.0;
        }
        double depth = 0;
        QPolygonF poly;
        for (const V3& v : pts)
        {
            // Distance along the view direction, larger when farther away; the mean over the
            // corners becomes the sorting key of the face.
            depth += v.y * std::cos(e) - v.z * std::sin(e);
            poly << QPointF(cam.origin.x() + v.x * cam.scale, cam.origin.y() - (v.y * std::sin(e) + v.z * std::cos(e)) * cam.scale);
        }
        depth /= double(pts.size());
        // The light turns with the camera's facing, so it always comes from the picture's upper left.
        const double lambert = std::max(0.0, dot(n, light));
        // Brightness runs from 0.58 facing away from the light to 1.10 facing it, so a channel of
        // 200 ends between about 116 and 220. 240 would reach 264, hence the clamp. Unlit faces
        // keep their colour.
        const double k = f.lit ? 0.58 + 0.52 * lambert : 1.0;
        QColor c = f.colour;
        c = QColor(std::clamp(int(c.red() * k), 0, 255), std::clamp(int(c.green() * k), 0, 255),
                   std::clamp(int(c.blue() * k), 0, 255));
        items.push_back({depth, poly, c});
    }
    // Far faces come first so that nearer ones paint over them. The stable sort leaves faces of
    // equal depth in the order they were added.
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.depth > b.depth; });
    for (const Item& it : items)
    {
        p.setBrush(it.fill);
        // Without an outline a thin pen in the fill colour covers the seams that anti-aliasing
        // leaves between adjoining faces.
        if (cam.outline > 0)
            p.setPen(QPen(it.fill.darker(170), cam.outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(QPen(it.fill, 0.5));
        p.drawPolygon(it.poly);
    }
}

// Drops a point onto the ground z = 0, moved in proportion to its height: with length 1 a point 10
// high shifts by 3.5 in x and -2.5 in y. Points already on the ground stay put, so the shadow
// meets the foot of the model.
V3 shadowPoint(const V3& v, double length)
{
    return {v.x + v.z * 0.35 * length, v.y - v.z * 0.25 * length, 0};
}

// Flattens every face, back faces included, and needs no sorting because they share one colour.
// Faces are drawn one by one, so a translucent colour would build up where they overlap. Call it
// before render, or the shadow covers the model.
void renderShadow(QPainter& p, const Model& m, const Camera& cam, const QColor& colour, double length)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (const Face& f : m.faces())
    {
        QPolygonF poly;
        for (const V3& v : f.pts)
            poly << project(cam, shadowPoint(v, length));
        p.drawPolygon(poly);
    }
}

} // namespace artgen
