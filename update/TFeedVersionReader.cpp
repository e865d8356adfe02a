/*
 * Walks the feed with QXmlStreamReader, tracking element depth and one-shot flags so that only the
 * root's first child, that child's first element named item and that item's first ver_velmaro
 * count. The whole document is read even after the version is found, so a malformed tail or a
 * later DTD or entity reference still throws.
 */
#include "TFeedVersionReader.h"

#include "VelmaroError.h"

#include <QFile>
#include <QXmlStreamReader>

QString TFeedVersionReader::FirstVersion(QIODevice& in)
{
    QXmlStreamReader xml(&in);
    QString version;
    int depth = 0;
    bool channelSeen = false;   // the root's first child element was met
    bool inChannel = false;
    bool itemSeen = false;      // the channel's first item was met
    bool inFirstItem = false;
    bool versionSeen = false;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::DTD:
            throw EVelmaroError("the feed has a document type declaration");
        case QXmlStreamReader::EntityReference:
            throw EVelmaroError("the feed refers to the entity \"" + xml.name().toString().toStdString() + "\"");
        case QXmlStreamReader::StartElement:
            ++depth;
            // Depth 2 takes the first child whatever its name. For example, rss, channel, title,
            // then item holding ver_velmaro " 1.0.3 " yields "1.0.3".
            if (depth == 2 && !channelSeen) {
                channelSeen = true;
                inChannel = true;
            } else if (depth == 3 && inChannel && !itemSeen && xml.name() == QLatin1String("item")) {
                itemSeen = true;
                inFirstItem = true;
            } else if (depth == 4 && inFirstItem && !versionSeen && xml.name() == QLatin1String("ver_velmaro")) {
                versionSeen = true;
                version = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                --depth;  // readElementText consumed the end tag
            }
            break;
        case QXmlStreamReader::EndElement:
            // Depth is still the ending element's level here; the end of the first item clears
            // inFirstItem, and itemSeen keeps later items out.
            if (depth == 3)
                inFirstItem = false;
            else if (depth == 2)
                inChannel = false;
            --depth;
            break;
        default: break;
        }
    }
    if (xml.hasError())
        throw EVelmaroError("the feed is not well-formed XML: " + xml.errorString().toStdString() + " (line " +
                            std::to_string(xml.lineNumber()) + ")");
    return version;
}

QString TFeedVersionReader::FirstVersionOfFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EVelmaroError(f.errorString().toStdString(), path.toStdString());
    return FirstVersion(f);
}
