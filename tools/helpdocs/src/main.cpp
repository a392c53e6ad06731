// Renders the help documents, written in Markdown, into the PDF files the
// program opens from its game folder:
//
//   torvale_helpdocs [--pictures DIR] IN.md OUT.pdf [IN.md OUT.pdf ...]
//
// A picture of the text (Markdown "![caption](name.png)") is read from DIR
// (the folder of the text without one) and set as wide as the page's text,
// or at its own size when it is narrower; a picture that cannot be read
// ends the run like an unreadable text.
// Each PDF is written to a temporary file beside its target and takes the
// target's place only when it is complete, so a failed run leaves the old
// file whole. The first input that cannot be read, or output that cannot be
// written, ends the run with exit code 1 and a line naming the file.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <algorithm>

#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int kResolution = 300;

QPageLayout pageLayout()
{
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(18, 18, 18, 18),
                       QPageLayout::Millimeter);
}

// The document's title: the text of its first heading, else the file's base name.
QString titleOf(const QTextDocument& document, const QString& inputPath)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && !block.text().trimmed().isEmpty())
            return block.text().trimmed();
    return QFileInfo(inputPath).completeBaseName();
}

// Reads every picture the document names into it and sizes each to fit the
// text's width (in the writer's pixels). False, with a line naming the
// file, when one cannot be read.
bool embedPictures(QTextDocument& document, const QString& folder, qreal textWidth, const QString& inputPath)
{
    struct Place
    {
        int position;
        int length;
        QTextImageFormat format;
    };
    std::vector<Place> places;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
        {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid() && fragment.charFormat().isImageFormat())
                places.push_back(
                    {fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    for (Place& place : places)
    {
        const QString name = place.format.name();
        const QString path = QDir(folder).filePath(name);
        QImage image(path);
        if (image.isNull())
        {
            std::fprintf(stderr, "torvale_helpdocs: cannot read the picture %s of %s\n", qPrintable(path),
                         qPrintable(inputPath));
            return false;
        }
        document.addResource(QTextDocument::ImageResource, QUrl(name), image);
        const qreal scale = std::min<qreal>(1.0, textWidth / image.width());
        place.format.setWidth(image.width() * scale);
        place.format.setHeight(image.height() * scale);
        // Drawn as they are, without lossy compression.
        place.format.setQuality(100);
        QTextCursor cursor(&document);
        cursor.setPosition(place.position);
        cursor.setPosition(place.position + place.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(place.format);
    }
    return true;
}

bool render(const QString& inputPath, const QString& outputPath, const QString& picturesFolder)
{
    QFile input(inputPath);
    if (!input.open(QIODevice::ReadOnly))
    {
        std::fprintf(stderr, "torvale_helpdocs: cannot read %s: %s\n", qPrintable(inputPath),
                     qPrintable(input.errorString()));
        return false;
    }
    const QString markdown = QString::fromUtf8(input.readAll());
    if (markdown.trimmed().isEmpty())
    {
        std::fprintf(stderr, "torvale_helpdocs: %s is empty\n", qPrintable(inputPath));
        return false;
    }

    QTextDocument document;
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(10.5);
    document.setDefaultFont(font);
    document.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);

    QSaveFile output(outputPath);
    // The pictures are sized before the file is opened: a missing one
    // leaves the old document in place.
    {
        // The text's width on the page: the page less its margins and the
        // 2 cm each side the printed document keeps, in the document's
        // units (pixels of 1/96 inch).
        constexpr qreal kUnitsPerInch = 96;
        const qreal pageWidth = pageLayout().paintRect(QPageLayout::Inch).width() * kUnitsPerInch;
        const qreal textWidth = pageWidth - 2 * (2 / 2.54) * kUnitsPerInch - 2;
        const QString folder =
            picturesFolder.isEmpty() ? QFileInfo(inputPath).absolutePath() : picturesFolder;
        if (!embedPictures(document, folder, textWidth, inputPath))
            return false;
    }
    if (!output.open(QIODevice::WriteOnly))
    {
        std::fprintf(stderr, "torvale_helpdocs: cannot write %s: %s\n", qPrintable(outputPath),
                     qPrintable(output.errorString()));
        return false;
    }
    {
        QPdfWriter writer(&output);
        writer.setTitle(titleOf(document, inputPath));
        writer.setCreator(QStringLiteral("torvale_helpdocs"));
        writer.setPageLayout(pageLayout());
        writer.setResolution(kResolution);
        // Laid out on the pages of the writer, with the page numbers at their foot.
        document.print(&writer);
    }
    if (!output.commit())
    {
        std::fprintf(stderr, "torvale_helpdocs: cannot write %s: %s\n", qPrintable(outputPath),
                     qPrintable(output.errorString()));
        return false;
    }
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    // A build machine may have no display: the tool draws nothing on the screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    QStringList arguments = QGuiApplication::arguments().mid(1);
    QString pictures;
    if (arguments.size() >= 2 && arguments.front() == QStringLiteral("--pictures"))
    {
        pictures = arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.isEmpty() || arguments.size() % 2 != 0)
    {
        std::fprintf(stderr, "usage: torvale_helpdocs [--pictures DIR] IN.md OUT.pdf [IN.md OUT.pdf ...]\n");
        return EXIT_FAILURE;
    }
    for (qsizetype i = 0; i < arguments.size(); i += 2)
        if (!render(arguments[i], arguments[i + 1], pictures))
            return EXIT_FAILURE;
    return EXIT_SUCCESS;
}
