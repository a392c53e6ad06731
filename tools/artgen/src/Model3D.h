// A tiny flat-shaded polygon renderer: models of boxes, prisms and cylinders seen from any facing
// and height, drawn far faces first. Vehicles, guns, figures and 3D buildings are built from it.
#pragma once

#include <QColor>
#include <QPainter>
#include <QPointF>

#include <array>
#include <vector>

namespace artgen
{

struct V3
{
    double x = 0, y = 0, z = 0; // x east, y north, z up
    V3 operator+(const V3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    V3 operator-(const V3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    V3 operator*(double s) const { return {x * s, y * s, z * s}; }
};
double dot(const V3& a, const V3& b);
V3 cross(const V3& a, const V3& b);
V3 normalised(const V3& v);

struct Face
{
    std::vector<V3> pts; // counter-clockwise seen from outside
    QColor colour;
    bool twoSided = false;
    bool lit = true;
};

// A model under construction. Parts are added through a placement (position and turn about z,
// plus an optional tilt about x), so that a gun barrel or a figure's arm can be posed.
class Model
{
public:
    struct Place
    {
        V3 at;
        double yaw = 0;   // degrees, clockwise seen from above
        double pitch = 0; // degrees, nose up about the local x axis
        double roll = 0;  // degrees about the local y axis
    };

    void push(const Place& p);
    void pop();
    V3 apply(const V3& local) const;

    void box(V3 centre, V3 size, const QColor& c);
    // A box whose top is narrower than its bottom (a turret, a sloped hull).
    void taperedBox(V3 centre, V3 size, double topScaleX, double topScaleY, const QColor& c, double topShiftY = 0);
    void prism(const std::vector<QPointF>& outline, double z0, double z1, const QColor& c);
    // A cylinder from a to b (in local coordinates).
    void cylinder(V3 a, V3 b, double r, int sides, const QColor& c, bool caps = true);
    void cone(V3 base, V3 tip, double r, int sides, const QColor& c);
    void sphere(V3 centre, V3 radii, const QColor& c, int rings = 4, int segments = 8);
    // A pitched roof over a rectangle, ridge along local y.
    void gableRoof(V3 centre, double w, double l, double h, const QColor& c);
    void quad(V3 a, V3 b, V3 c, V3 d, const QColor& col, bool twoSided = true);
    void add(Face f);

    const std::vector<Face>& faces() const { return m_faces; }
    bool empty() const { return m_faces.empty(); }

private:
    std::vector<Place> m_stack;
    std::vector<Face> m_faces;
};

struct Camera
{
    double facing = 0;     // turn of the whole model, degrees clockwise (0: facing north, "Up")
    double elevation = 30; // degrees above the ground
    double scale = 1.0;    // pixels per model unit
    QPointF origin;        // where the model's origin lands on the picture
    V3 light = normalised({-0.5, -0.5, 0.72});
    double outline = 0.7;  // width of the darker edge line, 0 for none
};

// The elevation of the map's 3D views: the 200-wide hex is 86 high.
constexpr double kMapElevation = 29.77;

QPointF project(const Camera& cam, const V3& p);
void render(QPainter& p, const Model& m, const Camera& cam);
// Draws a dark, opaque ground shadow of the model (its faces flattened to z = 0); `length`
// shortens or lengthens it.
void renderShadow(QPainter& p, const Model& m, const Camera& cam, const QColor& colour, double length = 1.0);
// Where a point's shadow falls on the ground.
V3 shadowPoint(const V3& v, double length = 1.0);

} // namespace artgen
