/*
 * Checks a converted presentation against a reference archive part by part, in archive order, and
 * returns the counts together with the first mismatch as text. Slide and part counts are taken
 * from our archive before any comparison, so they are filled in even when the two archives differ.
 * The core properties part is compared with its created and modified values emptied. A ZIP error
 * from either archive becomes the difference instead of escaping.
 */
#include "presentation_check.h"

#include "twx2/zip_archive.h"

#include <QRegularExpression>

namespace {

// Each created or modified element keeps its attributes but loses its text. The \1 backreference
// makes the closing tag match the opening one, so <dcterms:modified a="b">text</dcterms:modified>
// becomes <dcterms:modified a="b"/>.
QByteArray withoutTimes(const QByteArray& coreXml)
{
    static const QRegularExpression times(R"(<dcterms:(created|modified)([^>]*)>[^<]*</dcterms:\1>)");
    return QString::fromUtf8(coreXml).replace(times, R"(<dcterms:\1\2/>)").toUtf8();
}

} // namespace

PresentationCheck comparePresentations(const QByteArray& pptx, const QByteArray& reference)
{
    PresentationCheck check;
    try {
        const ZipArchive ours = ZipArchive::decode(pptx);
        const ZipArchive theirs = ZipArchive::decode(reference);
        static const QRegularExpression slide(R"(^ppt/slides/slide\d+\.xml$)");
        // Each name matching ppt/slides/slide<digits>.xml adds 1, because the bool converts to 0
        // or 1.
        for (const ZipEntry& entry : ours.entries())
            check.slides += slide.match(QString::fromStdString(entry.name)).hasMatch();
        check.parts = static_cast<int>(ours.entries().size());
        // When the part counts differ, only the two counts are reported, since parts cannot be
        // paired by index.
        if (ours.entries().size() != theirs.entries().size()) {
            check.difference =
                std::to_string(ours.entries().size()) + " parts against " + std::to_string(theirs.entries().size());
            return check;
        }
        // Parts are paired by position, so the same parts in a different order count as a
        // difference. The reported part number starts at 1.
        for (size_t i = 0; i < ours.entries().size(); ++i) {
            const ZipEntry& a = ours.entries()[i];
            const ZipEntry& b = theirs.entries()[i];
            const bool core = a.name == "docProps/core.xml";
            const QByteArray ourPart = ours.read(i), theirPart = theirs.read(i);
            if (a.name != b.name || (core ? withoutTimes(ourPart) != withoutTimes(theirPart) : ourPart != theirPart)) {
                check.difference = "part " + std::to_string(i + 1) + ": " + a.name + " against " + b.name;
                return check;
            }
        }
        check.same = true;
    } catch (const ZipArchiveError& error) {
        // This covers a failure to decode or read either archive. The function then returns with
        // same still false.
        check.difference = std::string("not a readable ZIP archive: ") + error.what();
    }
    return check;
}
