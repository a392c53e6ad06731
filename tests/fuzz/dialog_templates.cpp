// The dialog template check on arbitrary bytes: it never reads beyond the
// text, and what it accepts is well-formed XML nested no deeper than the
// bound, counted here on its own.
#include "window/Dialog.h"

#include <QByteArray>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const bool accepted = platform::dialogTemplateWithinBounds(text, &why);
    if (accepted != why.empty())
        std::abort();
    if (!accepted)
        return 0;
    if (size > platform::kMaxDialogTemplateSize)
        std::abort();
    QXmlStreamReader xml(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
    int depth = 0;
    int deepest = 0;
    while (!xml.atEnd())
    {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::StartElement)
            deepest = std::max(deepest, ++depth);
        else if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (xml.hasError() || deepest > platform::kMaxDialogTemplateDepth)
        std::abort();
    return 0;
}
