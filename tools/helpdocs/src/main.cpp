// Renders the help documents, written in Markdown, into the PDF files the
// program opens from its game folder:
//
//   torvale_helpdocs IN.md OUT.pdf [IN.md OUT.pdf ...]
//
// Each PDF is written to a temporary file beside its target and takes the
// target's place only when it is complete, so a failed run leaves the old
// file whole. The first input that cannot be read, or output that cannot be
// written, ends the run with exit code 1 and a line naming the file.

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>

#include <cstdio>
#include <cstdlib>

namespace
{
// The document's title: the text of its first heading, else the file's base name.
QString titleOf(const QTextDocument& document, const QString& inputPath)
{
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        if (block.blockFormat().headingLevel() > 0 && !block.text().trimmed().isEmpty())
            return block.text().trimmed();
    return QFileInfo(inputPath).completeBaseName();
}

bool render(const QString& inputPath, const QString& outputPath)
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
        writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                         QMarginsF(18, 18, 18, 18), QPageLayout::Millimeter));
        writer.setResolution(300);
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
    const QStringList arguments = QGuiApplication::arguments().mid(1);
    if (arguments.isEmpty() || arguments.size() % 2 != 0)
    {
        std::fprintf(stderr, "usage: torvale_helpdocs IN.md OUT.pdf [IN.md OUT.pdf ...]\n");
        return EXIT_FAILURE;
    }
    for (qsizetype i = 0; i < arguments.size(); i += 2)
        if (!render(arguments[i], arguments[i + 1]))
            return EXIT_FAILURE;
    return EXIT_SUCCESS;
}
