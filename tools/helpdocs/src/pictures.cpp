// Draws the help documents' pictures from the program itself: the main
// window is made offscreen on the demo battle, with the game's own art and
// layout, and its parts are taken from the window as it stands:
//
//   torvale_helppictures GAME_FOLDER OUT_FOLDER
//
// writes "main-window.png" (the window with its parts named), "toolbar.png"
// (every toolbar button with its name) and "counter.png" (a squad's box of
// the information panel and its counter on the map, with their markings
// named). Each picture replaces the old one only when it is complete; any
// failure ends the run with exit code 1 and a line saying what failed.

#include "Application.h"
#include "Control.h"
#include "GameFiles.h"
#include "HexInfo.h"
#include "Logging.h"
#include "MainWindow.h"
#include "StartValues.h"
#include "UnitItem.h"
#include "prompt/ScriptedPrompts.h"
#include "sound/AudioOutput.h"
#include "sound/VirtualOutput.h"
#include "system/Clock.h"
#include "system/Profile.h"
#include "system/Screen.h"
#include "window/Application.h"
#include "window/FrameWindowQt.h"
#include "window/WindowQt.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QSaveFile>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
bool g_failed = false;

void Fail(const std::string& what)
{
    std::fprintf(stderr, "torvale_helppictures: %s\n", what.c_str());
    g_failed = true;
}

bool Save(const QImage& image, const fs::path& path)
{
    QSaveFile file(QString::fromStdString(path.string()));
    if (image.isNull() || !file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit())
    {
        Fail("cannot write " + path.string());
        return false;
    }
    return true;
}

QFont LabelFont(int pixels, bool bold = true)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

const QColor kCallout(200, 30, 20);

// A name in a white box with a line from the box to the point it names.
struct Callout
{
    QString text;
    QPoint at;    // the point named, in the picture
    QPoint label; // the label's anchor: its left end's middle
};

void DrawCallouts(QPainter& p, const std::vector<Callout>& callouts, int pixels)
{
    p.setRenderHint(QPainter::Antialiasing, true);
    const QFont font = LabelFont(pixels);
    p.setFont(font);
    const QFontMetrics metrics(font);
    for (const Callout& c : callouts)
    {
        const QRect box(c.label.x(), c.label.y() - metrics.height() / 2 - 3,
                        metrics.horizontalAdvance(c.text) + 12, metrics.height() + 6);
        const QPoint from(c.at.x() < box.left()    ? box.left()
                          : c.at.x() > box.right() ? box.right()
                                                   : box.center().x(),
                          box.center().y());
        p.setPen(QPen(kCallout, 2.5));
        p.drawLine(from, c.at);
        p.setBrush(kCallout);
        p.drawEllipse(QPointF(c.at), 4.5, 4.5);
        p.setBrush(Qt::white);
        p.drawRoundedRect(box, 4, 4);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, c.text);
    }
}

QRect GeometryIn(QWidget* widget, QWidget* frame)
{
    return QRect(widget->mapTo(frame, QPoint(0, 0)), widget->size());
}

// The main window as the player sees it, widened on the right by a margin
// for the names of its parts.
bool MainWindowPicture(MainWindow& window, QMainWindow* frame, const fs::path& out)
{
    const QImage shot = frame->grab().toImage();
    QWidget* map = platform::widgetOf(window.View());
    QWidget* panel = platform::widgetOf(window.Panel());
    QToolBar* toolbar = frame->findChild<QToolBar*>();
    if (shot.isNull() || !map || !panel || !toolbar || !frame->menuBar() || !frame->statusBar())
    {
        Fail("the main window's parts cannot be found");
        return false;
    }
    const QRect menuRect = GeometryIn(frame->menuBar(), frame);
    const QRect toolRect = GeometryIn(toolbar, frame);
    const QRect mapRect = GeometryIn(map, frame);
    const QRect panelRect = GeometryIn(panel, frame);
    const QRect statusRect = GeometryIn(frame->statusBar(), frame);
    int terrainLeft = 0;
    int firstBoxMiddle = 60;
    for (const HexInfo::BoxPlace& place : window.Panel().BoxPlaces())
        terrainLeft = std::max(terrainLeft, place.left + place.width);
    if (!window.Panel().BoxPlaces().empty())
        firstBoxMiddle =
            window.Panel().BoxPlaces().front().left + window.Panel().BoxPlaces().front().width / 2;

    const auto& view = window.View();
    const HexPos hot = view.HotSpot();
    const QPoint hotSpot = mapRect.topLeft() + QPoint(view.HexPixelX(hot.x, hot.y) - view.ScrollOriginX(),
                                                      view.HexPixelY(hot.x, hot.y) - view.ScrollOriginY());

    const int margin = 330;
    QImage picture(shot.width() + margin, shot.height() + 60, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(0, 20, shot);
    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 20, shot.width() - 1, shot.height() - 1));
    const int right = shot.width() + 30;
    auto y = [](int v) { return v + 20; };
    const std::vector<Callout> callouts = {
        {QStringLiteral("Menu bar"), QPoint(menuRect.left() + 330, y(menuRect.center().y())),
         QPoint(right, y(menuRect.center().y()))},
        {QStringLiteral("Toolbar"), QPoint(toolRect.right() - 60, y(toolRect.center().y())),
         QPoint(right, y(toolRect.center().y()) + 18)},
        {QStringLiteral("Map"), QPoint(mapRect.right() - 120, y(mapRect.top() + mapRect.height() / 3)),
         QPoint(right, y(mapRect.top() + mapRect.height() / 3))},
        {QStringLiteral("Hot spot"), QPoint(hotSpot.x(), y(hotSpot.y())),
         QPoint(right, y(mapRect.top() + mapRect.height() * 2 / 3))},
        {QStringLiteral("Information panel"), QPoint(firstBoxMiddle, y(panelRect.top() + 30)),
         QPoint(right, y(panelRect.top() + 10))},
        {QStringLiteral("Hex box"), QPoint(terrainLeft + 60, y(panelRect.center().y() + 20)),
         QPoint(right, y(panelRect.bottom() - 30))},
        {QStringLiteral("Status bar"), QPoint(statusRect.left() + 220, y(statusRect.center().y())),
         QPoint(right, y(statusRect.center().y()) + 8)},
        {QStringLiteral("Hot spot's column, row"),
         QPoint(statusRect.right() - 40, y(statusRect.center().y())),
         QPoint(right - 60, y(statusRect.bottom()) + 30)},
    };
    DrawCallouts(p, callouts, 20);
    p.end();
    return Save(picture, out / "main-window.png");
}

// Every button of the toolbar, in its order, with its name (the tooltip the
// program gives it), in two columns.
bool ToolbarPicture(QMainWindow* frame, const fs::path& out)
{
    QToolBar* toolbar = frame->findChild<QToolBar*>();
    if (!toolbar)
    {
        Fail("the toolbar cannot be found");
        return false;
    }
    struct Button
    {
        QImage face;
        QString name;
    };
    std::vector<Button> buttons;
    // The buttons as they stand in the bar, row by row from the left.
    QList<QToolButton*> shown;
    for (QToolButton* button : toolbar->findChildren<QToolButton*>())
        if (button->isVisibleTo(frame) && button->defaultAction() && !button->defaultAction()->isSeparator())
            shown.push_back(button);
    std::sort(shown.begin(), shown.end(),
              [&](QToolButton* a, QToolButton* b)
              {
                  const QPoint pa = a->mapTo(frame, QPoint(0, 0)), pb = b->mapTo(frame, QPoint(0, 0));
                  return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
              });
    for (QToolButton* button : shown)
    {
        QString name = button->defaultAction()->toolTip();
        if (name.isEmpty())
            name = button->toolTip();
        buttons.push_back({button->grab().toImage(), name});
    }
    if (buttons.empty() || buttons.front().face.isNull())
    {
        Fail("the toolbar has no buttons");
        return false;
    }
    const int rows = int(buttons.size() + 1) / 2;
    const int scale = 2;
    const int faceW = buttons.front().face.width() * scale;
    const int faceH = buttons.front().face.height() * scale;
    const int rowH = faceH + 8;
    const int columnW = 460;
    QImage picture(2 * columnW, rows * rowH + 16, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.setFont(LabelFont(22, false));
    p.setPen(Qt::black);
    for (size_t i = 0; i < buttons.size(); ++i)
    {
        const int column = int(i) / rows;
        const int row = int(i) % rows;
        const QRect face(column * columnW + 12, row * rowH + 8, faceW, faceH);
        p.drawImage(face, buttons[i].face);
        p.drawText(QRect(face.right() + 16, face.top(), columnW - faceW - 40, faceH),
                   Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("%1. %2").arg(i + 1).arg(buttons[i].name));
    }
    p.end();
    return Save(picture, out / "toolbar.png");
}

// The first hex, in column order, of three counters or more whose first is
// a team the panel shows; the hot spot otherwise.
HexPos SquadHex(MainWindow& window)
{
    Control& engine = window.Engine();
    for (int x = 0; x < engine.Width(); ++x)
        for (int y = 0; y < engine.Height(); ++y)
        {
            const auto& stack = engine.StackAt(x, y);
            const auto* node = stack.First();
            if (node && stack.Count() >= 3 && node->value.GetItem() && node->value.GetItem()->Kind() == KindTeam &&
                engine.IsCounterVisible(node, x, y))
                return HexPos{x, y};
        }
    return window.View().HotSpot();
}

// Makes the squad's hex the hot spot, its first counter selected.
void ShowSquad(MainWindow& window)
{
    const HexPos hex = SquadHex(window);
    window.JumpToHex(hex.x, hex.y, true);
    window.Panel().ShowHex(hex.x, hex.y);
    const int first = 0;
    window.Panel().SetSelection(&first, 1);
    for (int i = 0; i < 5; ++i)
        platform::processEvents();
}

// A squad's box in the information panel, twice its size, with its
// markings named, and the same hex on the map.
bool CounterPicture(MainWindow& window, QMainWindow* frame, const fs::path& out)
{
    const HexPos hex = window.View().HotSpot();
    const QImage shot = frame->grab().toImage();
    QWidget* panel = platform::widgetOf(window.Panel());
    QWidget* map = platform::widgetOf(window.View());
    const auto& places = window.Panel().BoxPlaces();
    if (shot.isNull() || !panel || !map || places.empty())
    {
        Fail("the information panel shows no counter");
        return false;
    }
    const QRect panelRect = GeometryIn(panel, frame);
    const HexInfo::BoxPlace box = places.front();
    const QImage boxImage =
        shot.copy(panelRect.left() + box.left, panelRect.top(), box.width, HexInfo::kPanelHeight);

    const auto& view = window.View();
    const QRect mapRect = GeometryIn(map, frame);
    const QPoint centre = mapRect.topLeft() + QPoint(view.HexPixelX(hex.x, hex.y) - view.ScrollOriginX(),
                                                     view.HexPixelY(hex.x, hex.y) - view.ScrollOriginY());
    const QImage hexImage = shot.copy(centre.x() - 50, centre.y() - 45, 100, 90);

    const int scale = 2;
    const int boxLeft = 20;
    const int boxTop = 30;
    const int boxW = boxImage.width() * scale;
    const int boxH = boxImage.height() * scale;
    const int labels = boxLeft + boxW + 40;
    QImage picture(labels + 440, boxTop + boxH + 60 + hexImage.height() * scale, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter p(&picture);
    p.drawImage(QRect(boxLeft, boxTop, boxW, boxH), boxImage);
    const int mapTop = boxTop + boxH + 40;
    p.drawImage(QRect(boxLeft, mapTop, hexImage.width() * scale, hexImage.height() * scale), hexImage);
    // Places in the box, in the panel's own layout: the picture at its left,
    // the name plate at y 88, the state lines from x 106 in rows 14 apart.
    auto at = [&](int x, int y) { return QPoint(boxLeft + x * scale, boxTop + y * scale); };
    const int line = 14;
    const std::vector<Callout> callouts = {
        {QStringLiteral("Men: its strength"), at(112, 14 + 9), QPoint(labels, boxTop + 10)},
        {QStringLiteral("Morale: its quality letter"), at(112, 14 + line + 9), QPoint(labels, boxTop + 50)},
        {QStringLiteral("Status: its condition"), at(112, 14 + 2 * line + 9), QPoint(labels, boxTop + 90)},
        {QStringLiteral("Move: movement left"), at(112, 14 + 3 * line + 9), QPoint(labels, boxTop + 130)},
        {QStringLiteral("Picture of the unit"), at(40, 40), QPoint(labels, boxTop + 170)},
        {QStringLiteral("Name plate: the unit's name"), at(50, 96), QPoint(labels, boxTop + 210)},
        {QStringLiteral("Frame: lit when selected"), at(box.width - 3, 118),
         QPoint(labels, boxTop + boxH - 6)},
        {QStringLiteral("The same hex on the map"),
         QPoint(boxLeft + hexImage.width() * scale / 2 + 30, mapTop + 40), QPoint(labels, mapTop + 40)},
    };
    DrawCallouts(p, callouts, 17);
    p.end();
    return Save(picture, out / "counter.png");
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: torvale_helppictures GAME_FOLDER OUT_FOLDER\n");
        return EXIT_FAILURE;
    }
    const fs::path game = fs::absolute(argv[1]);
    const fs::path out = fs::absolute(argv[2]);
    std::error_code ec;
    fs::create_directories(out, ec);
    if (!fs::is_directory(out) || !fs::exists(game / "demo.scn"))
    {
        std::fprintf(stderr,
                     "torvale_helppictures: %s is no folder to write in, or %s holds no demo battle\n",
                     out.string().c_str(), game.string().c_str());
        return EXIT_FAILURE;
    }

    // No sound device, no real time: the start-up's pauses pass at once.
    platform::AudioOutput::setShared(std::make_shared<platform::VirtualOutput>());
    platform::ensureApplication();
    platform::ManualClock clock;
    // The logs of this run stay beside the pictures, never in the game folder.
    SetLogPaths((out / "torvale.log").string(), (out / "error.log").string(), (out / "ai.log").string());
    GameFiles::SetGameFolder(game);
    platform::Profile::setOrganisation("Kelmarsh");
    platform::Profile::setApplicationName("torvale_helppictures");
    platform::Profile::clear();
    for (const char* key : {"intro", "prompt", "sound", "background", "song", "save"})
        platform::Profile::writeString("Options", key, "0");
    // A screen 1024 pixels wide: the whole toolbar.
    platform::setScreenRectForTesting(platform::Rect{0, 0, 1024, 768});

    // The edition's side names and charge rules, as the program has them.
    Application application(Application::Startup{"torvale", "", game.string()});
    application.SetGameIdentity();

    int status = EXIT_FAILURE;
    {
        platform::ScriptedPrompts prompts([](const std::string& message) { Fail(message); });
        // The start-up of the demo: both sides manual, the turn banner, the
        // command report.
        prompts.expectDialog("ChooseDialog", platform::DialogScript().ok());
        prompts.expectDialog("BlankDialog", platform::DialogScript().ok());
        prompts.expectMessageBox("", 1, "Command Report");

        StartValues start;
        MainWindow window(start, "demo.scn");
        if (!window.createFrame("Torvale", platform::Rect{0, 0, 1024, 768}, true))
            Fail("the main window cannot be made");
        for (int i = 0; i < 40 && !g_failed && window.text() != window.Engine().Title().c_str(); ++i)
            platform::processEvents();
        for (int i = 0; i < 10; ++i)
            platform::processEvents();
        QMainWindow* frame = platform::frameWidgetOf(window);
        if (!g_failed && (!window.HasStarted() || !frame || window.Engine().Width() <= 1))
            Fail("the demo battle did not start");
        if (!g_failed)
            ShowSquad(window);
        if (!g_failed && MainWindowPicture(window, frame, out) && ToolbarPicture(frame, out) &&
            CounterPicture(window, frame, out) && !g_failed)
            status = EXIT_SUCCESS;
    }
    platform::Profile::clear();
    platform::setScreenRectForTesting(std::nullopt);
    platform::AudioOutput::setShared(nullptr);
    return status;
}
