// Draws texts as the status bar panes of the program's frame draw theirs (a
// label in the window's default font and colours, on the same display), one
// picture a text:
//
//   torvale_textprobe OUT.ppm TEXT [OUT.ppm TEXT ...]
//
// Each picture is the label as it paints itself, without a frame; a script
// looks for its text pixels on a screenshot of the real window. Run it on
// the display the program runs on, so that it takes the same fonts and
// resolution. A picture that cannot be written ends the run with exit code
// 1 and a line naming it.

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QStatusBar>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    if (argc < 3 || (argc - 1) % 2 != 0)
    {
        std::fprintf(stderr, "usage: torvale_textprobe OUT.ppm TEXT [OUT.ppm TEXT ...]\n");
        return 1;
    }
    // A label inside a status bar takes the fonts and the palette of the
    // frame's panes.
    QStatusBar bar;
    for (int i = 1; i + 1 < argc; i += 2)
    {
        const QString path = QString::fromLocal8Bit(argv[i]);
        auto* label = new QLabel(QString::fromUtf8(argv[i + 1]), &bar);
        label->setTextFormat(Qt::PlainText);
        label->setAutoFillBackground(true);
        label->adjustSize();
        const QImage picture = label->grab().toImage().convertToFormat(QImage::Format_RGB888);
        if (!picture.save(path, "PPM"))
        {
            std::fprintf(stderr, "torvale_textprobe: cannot write %s\n", argv[i]);
            return 1;
        }
        delete label;
    }
    return 0;
}
