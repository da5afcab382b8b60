#include "hostile_twx2_files.h"

#include "test_twx2_files.h"
#include "twx2/picture_reader.h"
#include "twx2/twx2_container.h"
#include "twx2/twx2_limits.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>

namespace {

using testfiles::encodedPicture;
using testfiles::Entries;
using testfiles::flatPng;
using testfiles::imageElement;
using testfiles::kindPng;
using testfiles::makeZip;
using testfiles::pngChunk;
using testfiles::PngContent;
using testfiles::repeated;
using testfiles::svgPage;

constexpr int kMiB = 1024 * 1024;

QByteArray bigEndian(std::uint32_t value)
{
    const char bytes[] = {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                          static_cast<char>(value)};
    return QByteArray(bytes, 4);
}

// A zlib stream, as PNG text chunks hold them.
QByteArray zlibOf(const QByteArray& raw)
{
    return qCompress(raw, 9).mid(4);
}

// The chunks go right after the header chunk, before the pixels.
QByteArray withChunks(const QByteArray& png, const QByteArray& chunks)
{
    constexpr int kAfterHeader = 8 + 25;
    return png.left(kAfterHeader) + chunks + png.mid(kAfterHeader);
}

std::string screenBackground(const std::string& href)
{
    return imageElement("background", href, 0, 0, 1920, 1080);
}

std::string pageName(int page)
{
    return "page_" + std::to_string(page) + ".svg";
}

QByteArray screenPage(const std::string& children)
{
    return svgPage(children, "1920pt", "1080pt");
}

std::string stroke(int index, int points)
{
    std::string text;
    for (int p = 0; p < points; ++p)
        text += (p ? " " : "") + std::to_string(100 + (index * 37 + p * 5) % 1700) + "," +
                std::to_string(100 + (index * 11 + p * 3) % 900);
    return "<polyline id=\"s" + std::to_string(index) + "\" points=\"" + text +
           R"~(" stroke="rgb(20%, 30%, 40%)" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" )~"
           R"~(fill="none" transform="matrix(1,0,0,1,0,0)"/>)~";
}

std::string rect(int index, const std::string& id)
{
    return "<rect id=\"" + id + "\" x=\"" + std::to_string(index % 1800) + "\" y=\"" + std::to_string(index % 1000) +
           R"~(" width="40" height="30" stroke="rgb(10%, 20%, 30%)" stroke-width="2" fill="rgb(50%, 60%, 70%)" )~"
           R"~(transform="matrix(1,0,0,1,0,0)"/>)~";
}

// A 16 x 16 background whose text chunks each inflate to 20 MiB: half zTXt, half compressed iTXt.
std::vector<QByteArray> pngText(int chunks)
{
    const QByteArray text = zlibOf(QByteArray(20 * kMiB, 'a'));
    QByteArray added;
    for (int i = 0; i < chunks; ++i) {
        added += i % 2 ? pngChunk("zTXt", QByteArray("Comment\0\0", 9) + text)
                       : pngChunk("iTXt", QByteArray("Comment\0\1\0\0\0", 12) + text);
    }
    return {makeZip({{"page_1.svg", screenPage(screenBackground("a.png"))},
                     {"a.png", withChunks(testfiles::pngPicture(16, 16), added)}})};
}

// A small background carrying 96 MiB of unknown ancillary chunks (within the bound of shown
// pictures), on every page.
std::vector<QByteArray> pngUnknownChunks(int pages)
{
    QByteArray added;
    for (int i = 0; i < 8; ++i)
        added += pngChunk("prVt", QByteArray(12 * kMiB, '\0'));
    Entries entries;
    for (int page = 1; page <= pages; ++page)
        entries.push_back({pageName(page), screenPage(screenBackground("a.png"))});
    entries.push_back({"a.png", withChunks(testfiles::pngPicture(16, 16), added)});
    return {makeZip(entries)};
}

// Backgrounds to cut out at 4096 x 4096: a page of that size shows a 4200 x 4200 picture moved
// by a few pixels, a place of its own for each page.
std::string cutBackground(const std::string& id, const std::string& href, int place)
{
    return imageElement(id, href, -(place % 100), -(place / 100 % 100), 4200, 4200);
}

QByteArray cutPage(const std::string& children)
{
    return svgPage(children, "4096pt", "4096pt");
}

// Pages whose first background does not decode, the next cut at 40 places.
std::vector<QByteArray> backgroundFallback()
{
    Entries entries;
    for (int page = 1; page <= 40; ++page) {
        entries.push_back({pageName(page), cutPage(imageElement("background", "broken.png", 0, 0, 4096, 4096) +
                                                   cutBackground("background_next", "b.png", page))});
    }
    entries.push_back({"broken.png", testfiles::pngHeaderOnly(4096, 4096)});
    entries.push_back({"b.png", flatPng(4200, 4200, Qt::darkCyan)});
    return {makeZip(entries)};
}

std::vector<QByteArray> twentyFilesCutting()
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file) {
        files.push_back(makeZip({{pageName(1), cutPage(cutBackground("background", "a.png", file * 3 + 1))},
                                 {"a.png", flatPng(4200, 4200, QColor::fromHsv(file * 17, 200, 200))}}));
    }
    return files;
}

std::vector<QByteArray> rectangles()
{
    Entries entries;
    for (int page = 1; page <= 10; ++page) {
        std::string children;
        for (int i = 0; i < 10'000; ++i)
            children += rect(i, "r" + std::to_string(i));
        entries.push_back({pageName(page), screenPage(children)});
    }
    return {makeZip(entries)};
}

// 16 pages of 64 rectangles, each id 250,000 bytes long.
std::vector<QByteArray> longIds()
{
    Entries entries;
    const std::string id(250'000, 'x');
    for (int page = 1; page <= 16; ++page) {
        std::string children;
        for (int i = 0; i < 64; ++i)
            children += rect(i, id + std::to_string(i));
        entries.push_back({pageName(page), screenPage(children)});
    }
    return {makeZip(entries)};
}

// 240 MiB of background-information text, each byte above 127 (two bytes each as UTF-8).
std::vector<QByteArray> bgInfoText()
{
    Entries entries{{pageName(1), screenPage(rect(1, "r"))}};
    for (int i = 1; i <= 16; ++i)
        entries.push_back({"bgInfoPage_" + std::to_string(i), QByteArray(15 * kMiB, '\xE9')});
    return {makeZip(entries)};
}

// Eight 4096 x 4096 pictures of 16 bits a channel, shown on one page, one of them cut too.
std::vector<QByteArray> deepPictures()
{
    Entries entries;
    std::string children = cutBackground("background", "p0.png", 7);
    for (int i = 0; i < 8; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        entries.push_back(
            {name, flatPng(4096, 4096, QColor::fromRgb(i * 30, 255 - i * 30, 90, 200), QImage::Format_RGBA64)});
        children += imageElement("photo" + std::to_string(i), name, i * 100, i * 100, 300, 300);
    }
    entries.insert(entries.begin(), {pageName(1), cutPage(children)});
    return {makeZip(entries)};
}

// A JPEG under a picture's name, carrying 1,500 comment and application segments of 64 KB.
std::vector<QByteArray> jpegSegments()
{
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray jpeg = encodedPicture(picture, "JPG");
    QByteArray segments;
    const QByteArray body(65'533, '\0');
    for (int i = 0; i < 1'500; ++i)
        segments += QByteArray(i % 2 ? "\xFF\xFE\xFF\xFF" : "\xFF\xE5\xFF\xFF", 4) + body;
    jpeg.insert(2, segments);
    return {
        makeZip({{pageName(1), screenPage(screenBackground("a.png") + imageElement("photo", "a.png", 10, 10, 64, 64))},
                 {"a.png", jpeg}})};
}

// A 1 x 1 GIF under a picture's name, carrying 96 MiB of comment extensions.
std::vector<QByteArray> gifComments()
{
    QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xFF\xFF\xFF", 19);
    QByteArray block(256, '\0');
    block[0] = static_cast<char>(255);
    QByteArray comment("\x21\xFE", 2);
    comment.reserve(97 * kMiB);
    for (int i = 0; i < 96 * kMiB / 255; ++i)
        comment += block;
    comment += QByteArray("\0", 1);
    gif += comment;
    gif += QByteArray("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00\x3B", 16);
    return {
        makeZip({{pageName(1), screenPage(screenBackground("a.png") + imageElement("photo", "a.png", 10, 10, 16, 16))},
                 {"a.png", gif}})};
}

// 20 files of `pages` pages, each page the same.
std::vector<QByteArray> filesOfPages(const QByteArray& page, int pages = 250)
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file) {
        Entries entries;
        for (int p = 1; p <= pages; ++p)
            entries.push_back({pageName(p), page});
        files.push_back(makeZip(entries));
    }
    return files;
}

// 20 files of 250 pages of 20 short strokes: the bound of pages.
std::vector<QByteArray> manyPages()
{
    std::string children;
    for (int i = 0; i < 20; ++i)
        children += stroke(i, 5);
    return filesOfPages(screenPage(children));
}

// 20 files of 50 pages of 41 strokes: 1,000 pages and 41,000 elements, both bounds at once.
std::vector<QByteArray> boundsTogether()
{
    std::string children;
    for (int i = 0; i < 41; ++i)
        children += stroke(i, 12);
    return filesOfPages(screenPage(children), 50);
}

// 20 files of 250 pages of one rectangle: what each slide costs beside its objects.
std::vector<QByteArray> barePages()
{
    return filesOfPages(screenPage(rect(1, "r")));
}

// 20 files of 25 strokes of 1,000 points: the bound of points.
std::vector<QByteArray> manyPoints()
{
    std::string children;
    for (int i = 0; i < 25; ++i)
        children += stroke(i, 1'000);
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file)
        files.push_back(makeZip({{pageName(1), screenPage(children)}}));
    return files;
}

// A heavy real meeting: 20 files of five pages of 400 strokes, each on a background of its own.
// With a broken picture, the last file's last page also shows one that does not decode: it is
// left out once the files are read, and the slides are handed over again.
std::vector<QByteArray> heavyMeeting(bool brokenPicture)
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file) {
        Entries entries;
        for (int p = 1; p <= 5; ++p) {
            std::string children = screenBackground("bg" + std::to_string(p) + ".png");
            for (int i = 0; i < 400; ++i)
                children += stroke(file * 2000 + p * 400 + i, 12);
            const bool broken = brokenPicture && file == 19 && p == 5;
            if (broken)
                children += imageElement("photo", "broken.png", 10, 10, 640, 480);
            entries.push_back({pageName(p), screenPage(children)});
            entries.push_back({"bg" + std::to_string(p) + ".png",
                               flatPng(1920, 1080, QColor::fromHsv((file * 5 + p) * 3 % 360, 80, 230))});
            if (broken)
                entries.push_back({"broken.png", testfiles::pngHeaderOnly(640, 480)});
        }
        files.push_back(makeZip(entries));
    }
    return files;
}

// One page of 10,000 images of one picture.
std::vector<QByteArray> manyImages()
{
    std::string children;
    for (int i = 0; i < 10'000; ++i)
        children += imageElement("i" + std::to_string(i), "a.png", i % 1800, i % 1000, 64, 64);
    return {makeZip({{pageName(1), screenPage(children)}, {"a.png", testfiles::pngPicture(64, 64)}})};
}

// 2,000 pictures of their own (the bound), 100 in each of 20 files, each shown.
std::vector<QByteArray> manyPictures()
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file) {
        Entries entries;
        std::string children;
        for (int i = 0; i < 100; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            entries.push_back({name, flatPng(320, 240, QColor::fromRgb(file * 12, i * 2, 77))});
            children += imageElement("photo" + std::to_string(i), name, i * 15, i * 9, 320, 240);
        }
        entries.insert(entries.begin(), {pageName(1), screenPage(children)});
        files.push_back(makeZip(entries));
    }
    return files;
}

// A group nested 1,000,000 deep, left out whole and listed by its excerpt.
std::vector<QByteArray> nestedGroups()
{
    constexpr int kDepth = 1'000'000;
    std::string children;
    children.reserve(kDepth * 7 + 100);
    for (int i = 0; i < kDepth; ++i)
        children += "<g>";
    for (int i = 0; i < kDepth; ++i)
        children += "</g>";
    return {makeZip({{pageName(1), screenPage(children + rect(1, "r"))}})};
}

// 6,000 entries (the bound), most of them names the reader does not know.
std::vector<QByteArray> manyEntries()
{
    Entries entries{{pageName(1), screenPage(rect(1, "r"))}};
    for (int i = 1; i < 6'000; ++i)
        entries.push_back({"unknown_" + std::to_string(i) + ".bin", QByteArray(40'000, 'u')});
    return {makeZip(entries)};
}

// What a page's text may hold beside its children (the root's markup) within its bound.
constexpr std::size_t kPageRoom = 16 * kMiB - 512;

// One file of `pages` pages, each the same.
std::vector<QByteArray> fileOfPages(const std::string& children, int pages)
{
    Entries entries;
    const QByteArray page = screenPage(children);
    for (int p = 1; p <= pages; ++p)
        entries.push_back({pageName(p), page});
    return {makeZip(entries)};
}

// One stroke of `points` points whose transform is `pieces` identity matrices.
std::vector<QByteArray> transformPieces(int points, std::size_t pieces)
{
    std::string text;
    for (int p = 0; p < points; ++p)
        text += (p ? " " : "") + std::to_string(100 + p * 7 % 1700) + "," + std::to_string(100 + p * 3 % 900);
    return {makeZip({{pageName(1), screenPage("<polyline id=\"s\" points=\"" + text +
                                              R"~(" stroke-linecap="round" stroke-linejoin="round" transform=")~" +
                                              repeated("matrix(1,0,0,1,0,0)", pieces) + "\"/>")}})};
}

// 15 pages of one rectangle whose transform is as many copies of `piece` as the page holds,
// then `last`.
std::vector<QByteArray> transformFilling(const std::string& piece, const std::string& last = "")
{
    return fileOfPages(R"~(<rect x="1" y="1" width="9" height="9" transform=")~" +
                           repeated(piece, (kPageRoom - 100) / piece.size()) + last + "\"/>",
                       15);
}

// 15 pages of one rectangle whose attribute `name` is `start`, then commas filling the page, then `end`.
std::vector<QByteArray> commaValue(const std::string& name, const std::string& start, const std::string& end)
{
    return fileOfPages("<rect " + name + "=\"" + start + std::string(kPageRoom - 200, ',') + end +
                           R"~(" x="1" y="1" width="9" height="9" transform="matrix(1,0,0,1,0,0)"/>)~",
                       15);
}

// 15 pages whose viewBox is commas filling the page.
std::vector<QByteArray> viewBoxCommas()
{
    Entries entries;
    const QByteArray page = QByteArray::fromStdString(
        R"~(<svg xmlns="http://www.w3.org/2000/svg" width="1920pt" height="1080pt" viewBox=")~" +
        std::string(kPageRoom, ',') + "\">" + rect(1, "r") + "</svg>");
    for (int p = 1; p <= 15; ++p)
        entries.push_back({pageName(p), page});
    return {makeZip(entries)};
}

// 15 pages of one rectangle carrying `count` attributes `text`.
std::vector<QByteArray> manyAttributes(const std::string& text, std::size_t count)
{
    return fileOfPages(R"~(<rect x="1" y="1" width="9" height="9" transform="matrix(1,0,0,1,0,0)" )~" +
                           repeated(text, count) + "/>",
                       15);
}

// A PNG of one colour whose pixel data ends before its last row: it decodes up to there and fails.
QByteArray failingAtLastRow(int side, const QColor& colour)
{
    QByteArray header;
    header += bigEndian(static_cast<std::uint32_t>(side)) + bigEndian(static_cast<std::uint32_t>(side));
    header += QByteArray("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, not interlaced
    QByteArray row(1 + 3 * side, '\0');
    for (int x = 0; x < side; ++x) {
        row[1 + 3 * x] = static_cast<char>(colour.red());
        row[2 + 3 * x] = static_cast<char>(colour.green());
        row[3 + 3 * x] = static_cast<char>(colour.blue());
    }
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", zlibOf(row.repeated(side - 1))) + pngChunk("IEND", {});
}

// One page of 31 background pictures of 4000 x 4000 that each fail at their last row, then a good one.
std::vector<QByteArray> backgroundStandIns(int failing)
{
    Entries entries;
    std::string children;
    for (int i = 0; i < failing; ++i) {
        const std::string name = "bg" + std::to_string(i) + ".png";
        children += imageElement("background_" + std::to_string(i), name, 0, 0, 4000, 4000);
        entries.push_back({name, failingAtLastRow(4000, QColor::fromHsv(i * 11 % 360, 200, 200))});
    }
    children += imageElement("background_good", "good.png", 0, 0, 4000, 4000);
    entries.push_back({"good.png", flatPng(4000, 4000, Qt::darkYellow)});
    entries.insert(entries.begin(), {pageName(1), svgPage(children, "4000pt", "4000pt")});
    return {makeZip(entries)};
}

std::string triangle(int index)
{
    const int x = 100 + index * 7 % 1700, y = 100 + index * 3 % 900;
    return "<polygon id=\"t" + std::to_string(index) + "\" points=\"" + std::to_string(x) + "," + std::to_string(y) +
           " " + std::to_string(x + 20) + "," + std::to_string(y) + " " + std::to_string(x + 10) + "," +
           std::to_string(y + 15) + R"~(" fill="rgb(10%, 50%, 90%)" transform="matrix(1,0,0,1,0,0)"/>)~";
}

// Four files of 10,000 triangles, then 14 files of two 4096 x 4096 pictures, shown or not.
std::vector<QByteArray> polygonsThenPictures(bool shown)
{
    std::string children;
    for (int i = 0; i < 10'000; ++i)
        children += triangle(i);
    std::vector<QByteArray> files;
    for (int file = 0; file < 4; ++file)
        files.push_back(makeZip({{pageName(1), screenPage(children)}}));
    for (int file = 0; file < 14; ++file) {
        Entries entries;
        std::string shows = rect(file, "r");
        for (int i = 0; i < 2; ++i) {
            const std::string name = "p" + std::to_string(i) + ".png";
            entries.push_back({name, flatPng(4096, 4096, QColor::fromHsv((file * 2 + i) * 13 % 360, 150, 220))});
            if (shown)
                shows += imageElement("photo" + std::to_string(i), name, i * 200, 0, 160, 160);
        }
        entries.insert(entries.begin(), {pageName(1), screenPage(shows)});
        files.push_back(makeZip(entries));
    }
    return files;
}

// `count` pictures of one kind, each shown on a page of its own: pictures whose pixels are all
// zero, kept apart by a text chunk the decoder never sees.
std::vector<QByteArray> picturesOfKind(int count, quint32 width, quint32 height, int bitDepth, int colourType,
                                       bool interlaced)
{
    const QByteArray picture = kindPng(width, height, bitDepth, colourType, interlaced);
    Entries entries;
    for (int i = 0; i < count; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        entries.push_back({pageName(i + 1), screenPage(imageElement("photo", name, 10, 10, 640, 480))});
        entries.push_back({name, withChunks(picture, pngChunk("tEXt", QByteArray("n\0", 2) + QByteArray::number(i)))});
    }
    return {makeZip(entries)};
}

// Pages whose backgrounds are cut near the top of 4096 x 4096 interlaced pictures, one for each.
std::vector<QByteArray> interlacedCuts(int pages)
{
    const QByteArray picture = kindPng(4096, 4096, 8, 6, true);
    Entries entries;
    for (int page = 1; page <= pages; ++page) {
        const std::string name = "bg" + std::to_string(page) + ".png";
        entries.push_back(
            {pageName(page), svgPage(imageElement("background", name, 0, 0, 4096, 4096), "4096pt", "100pt")});
        entries.push_back(
            {name, withChunks(picture, pngChunk("tEXt", QByteArray("n\0", 2) + QByteArray::number(page)))});
    }
    return {makeZip(entries)};
}

// 15 pages of one rectangle whose x is a number of as many digits as the page holds.
std::vector<QByteArray> longNumbers()
{
    return fileOfPages("<rect x=\"1" + std::string(kPageRoom - 200, '0') +
                           R"~(" y="1" width="9" height="9" transform="matrix(1,0,0,1,0,0)"/>)~",
                       15);
}

// 15 pages of one stroke whose points are spaces filling the page, around two points.
std::vector<QByteArray> spacedPoints()
{
    return fileOfPages(R"~(<polyline points="1,1)~" + std::string(kPageRoom - 300, ' ') +
                           R"~(5,5" stroke-linecap="round" stroke-linejoin="round" transform="matrix(1,0,0,1,0,0)"/>)~",
                       15);
}

// 15 pages of groups nested as deep as the bound of XML nodes lets them.
std::vector<QByteArray> nestedAtBound()
{
    constexpr std::size_t kDepth = Twx2Limits::kMaxXmlNodesPerPage - 2;
    return fileOfPages(repeated("<g>", kDepth) + repeated("</g>", kDepth) + rect(1, "r"), 15);
}

// 15 pages of one rectangle with as many attributes as the bound of XML attributes lets it.
std::vector<QByteArray> attributesAtBound()
{
    return manyAttributes(" a=\"\"", Twx2Limits::kMaxXmlAttributesPerPage - 10);
}

// Files within every charge that are heavy to write, each placed first, last or alone beside 19
// light plain files of the same page size (one page of 20 strokes each).
enum class HeavyPlace { first, last, alone };

std::vector<QByteArray> besidePlainFiles(const QByteArray& heavy, HeavyPlace place)
{
    if (place == HeavyPlace::alone)
        return {heavy};
    std::vector<QByteArray> files;
    for (int file = 0; file < 19; ++file) {
        std::string children;
        for (int i = 0; i < 20; ++i)
            children += stroke(file * 20 + i, 12);
        files.push_back(makeZip({{pageName(1), screenPage(children)}}));
    }
    files.insert(place == HeavyPlace::first ? files.begin() : files.end(), heavy);
    return files;
}

// Pages of 1,000 elements: 489 strokes of 12 points, 500 rectangles and 11 pictures, 10 of 23
// photos shown again and again across the pages and, on every tenth page, a background cut from
// a picture of its own (27 pictures and four cut-outs in 40 pages).
QByteArray heavyToWriteWithPictures(int pages)
{
    Entries entries;
    for (int page = 1; page <= pages; ++page) {
        std::string children = page % 10 == 1 ? imageElement("background", "cut" + std::to_string(page / 10) + ".png",
                                                             -page, -page, 2000, 1200)
                                              : std::string();
        const int photos = page % 10 == 1 ? 10 : 11;
        for (int i = 0; i < photos; ++i)
            children += imageElement("photo" + std::to_string(i), "photo" + std::to_string((page + i) % 23) + ".png",
                                     i * 150, 40 + i * 20, 320, 240);
        for (int i = 0; i < 489; ++i)
            children += stroke(page * 1000 + i, 12);
        for (int i = 0; i < 500; ++i)
            children += rect(page * 1000 + i, "r" + std::to_string(i));
        entries.push_back({pageName(page), screenPage(children)});
    }
    for (int i = 0; i < 4; ++i)
        entries.push_back({"cut" + std::to_string(i) + ".png", flatPng(2000, 1200, QColor::fromHsv(i * 80, 90, 230))});
    for (int i = 0; i < 23; ++i)
        entries.push_back({"photo" + std::to_string(i) + ".png", flatPng(320, 240, QColor::fromRgb(i * 10, 90, 140))});
    return makeZip(entries);
}

// Pages of 999 rectangles and one line of 11,000 points.
QByteArray heavyToWriteWithLines(int pages)
{
    Entries entries;
    for (int page = 1; page <= pages; ++page) {
        std::string children = stroke(page, 11'000);
        for (int i = 0; i < 999; ++i)
            children += rect(page * 1000 + i, "r" + std::to_string(i));
        entries.push_back({pageName(page), screenPage(children)});
    }
    return makeZip(entries);
}

// The heavy file of `Pages` pages placed among the plain files.
template <QByteArray (*File)(int), int Pages, HeavyPlace Place>
std::vector<QByteArray> heavyToWrite()
{
    return besidePlainFiles(File(Pages), Place);
}

// Small files whose pictures are dear to decode: each at most 100 KB, 20 of them, each starting
// a presentation of its own (a picture never shown, whose header claims what the presentation's
// decoded pictures have left, fills it). Each class aims at one picture step (the header read,
// the check, the decode, a cut-out's encode) with what costs it most for the work it is charged.
QByteArray fillingItsPresentation(Entries entries)
{
    std::uint64_t decoded = 0;
    for (const auto& [name, bytes] : entries) {
        if (name.ends_with(".png"))
            decoded += PictureReader::readHeader({name, "image/png", bytes}).decodedBytes();
    }
    // Rows of 16,384 pixels: what is left is less than one of them, which no picture of the next
    // file fits in.
    constexpr std::uint64_t kRow = 16'384ULL * 4;
    const std::uint64_t rows = (Twx2Limits::kMaxPictureBytes - decoded) / kRow;
    entries.push_back({"fill.png", testfiles::pngHeaderOnly(16'384, static_cast<quint32>(rows))});
    return makeZip(entries);
}

// `count` pictures, each shown on the first page, kept apart by a byte past their end (which
// the decoder never reads), so that each is checked.
Entries shownOnAPage(int count, const QByteArray& picture)
{
    Entries entries;
    std::string children;
    for (int i = 0; i < count; ++i) {
        const std::string name = "p" + std::to_string(i) + ".png";
        children += imageElement("photo" + std::to_string(i), name, 10 + i, 10, 640, 480);
        entries.push_back({name, picture + QByteArray::number(i)});
    }
    entries.insert(entries.begin(), {pageName(1), screenPage(children)});
    return entries;
}

// 20 such files, each picture of each its own (a presentation decodes equal pictures once).
std::vector<QByteArray> twentyFilling(const Entries& entries)
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file) {
        Entries own = entries;
        for (auto& [name, bytes] : own) {
            if (name.ends_with(".png"))
                bytes += "f" + QByteArray::number(file);
        }
        files.push_back(fillingItsPresentation(own));
    }
    return files;
}

// Each page's background cut from a picture a few pixels larger than the screen, at a place of
// its own: each cut-out is encoded.
Entries cutAtPlaces(int pages, const QByteArray& picture, int width, int height)
{
    Entries entries;
    for (int page = 1; page <= pages; ++page)
        entries.push_back(
            {pageName(page), screenPage(imageElement("background", "bg.png", -page, -page, width, height))});
    entries.push_back({"bg.png", picture});
    return entries;
}

// The charged kinds a file fills at once, and the pictures that fill the shown pictures' charge.
enum Charged { slides = 1, shownPictures = 2, cutOuts = 4 };
enum class Shown { large, prefixed };

// A flat RGBA picture stored without compression: the bytes its showing is charged are its
// decoded size, while the file's archive deflates them to almost nothing.
QByteArray storedPng(int side, QColor colour)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(100);
    writer.write(image);
    return bytes;
}

// Pictures of `bytes` together at most, each its own (`file` tells the files apart): large ones,
// 8.3 MB each at most, or 1,990 small ones sharing the prefix of an unknown chunk, each told apart
// by its last bytes, which the decoder never reads.
std::vector<QByteArray> picturesFilling(Shown shown, std::uint64_t bytes, int file)
{
    std::vector<QByteArray> pictures;
    if (shown == Shown::prefixed) {
        constexpr int kCount = 1'990;
        const QByteArray tiny = testfiles::pngPicture(1, 1);
        const QByteArray prefix = withChunks(
            tiny, pngChunk("prVt", QByteArray(static_cast<qsizetype>(bytes / kCount) - tiny.size() - 32, '\0')));
        for (int i = 0; i < kCount; ++i)
            pictures.push_back(prefix + "f" + QByteArray::number(file) + "p" + QByteArray::number(i));
        return pictures;
    }
    constexpr std::uint64_t kLargest = 1440ULL * 1440 * 4;
    const auto count = static_cast<int>((bytes + kLargest - 1) / kLargest);
    int side = static_cast<int>(std::sqrt(static_cast<double>(bytes / count) / 4));
    for (int i = 0; i < count; ++i) {
        const QColor colour = QColor::fromHsv((file * 17 + i * 23) % 360, 160, 210);
        QByteArray picture = storedPng(side, colour);
        while (static_cast<std::uint64_t>(picture.size()) > bytes / count)
            picture = storedPng(--side, colour);
        pictures.push_back(picture);
    }
    return pictures;
}

// What the slides of pages of `others` elements and `triangles` filled triangles are charged.
std::uint64_t slidesCharge(const std::vector<int>& others, const std::vector<int>& triangles)
{
    std::uint64_t charge = 0;
    std::size_t elements = 0;
    for (std::size_t page = 0; page < others.size(); ++page) {
        const auto count = static_cast<std::size_t>(others[page] + triangles[page]);
        charge += Twx2Limits::pageEngineBytes(count, static_cast<std::size_t>(triangles[page]),
                                              static_cast<std::size_t>(triangles[page]) * 3);
        elements += std::min(count, Twx2Limits::kElementsOnUncrowdedPage);
    }
    return charge + Twx2Limits::heavyFileEngineBytes(elements);
}

// How a file's kinds are filled: each to its own bound, or all to an equal part of their sum's
// bound (Twx2Limits::kMaxHeldAtWritingBytes), each within its own.
enum class Edge { ofEachKind, ofTheSum };

// One of `files` files, each filling its share of the charges given to within 1 %: slides
// (pages of up to 1,000 elements, filled triangles beside the pictures), shown pictures (one to
// a page, or 100 small ones to a page) and background cut-outs (each page's background cut at a
// place of its own from one flat 1921 x 1081 picture). An unknown entry of noise gives a file
// of many cut-outs the decoding work their encodes take.
QByteArray atTheEdgeOf(int charged, Shown shown, Edge edge, int files, int file)
{
    // Filling the sum, the cut-outs take their own bound, which holds little, and the other kinds
    // share what they leave.
    const std::uint64_t cutsHeld = (charged & cutOuts) && edge == Edge::ofTheSum
                                       ? Twx2Limits::heldAtWritingOfCutPixels(Twx2Limits::kMaxCutPixels / 100 * 99)
                                       : 0;
    const auto sharing = static_cast<std::uint64_t>(std::popcount(static_cast<unsigned>(charged & ~cutOuts)));
    const auto share = [&](std::uint64_t bound, std::uint64_t heldPercent) {
        std::uint64_t units = bound / 100 * 99;
        if (edge == Edge::ofTheSum && heldPercent != Twx2Limits::kHeldPercentOfCutPixels) {
            units = std::min(units,
                             (Twx2Limits::kMaxHeldAtWritingBytes / 100 * 99 - cutsHeld) / sharing * 100 / heldPercent);
        }
        return units / static_cast<std::uint64_t>(files);
    };
    const std::vector<QByteArray> pictures =
        (charged & shownPictures)
            ? picturesFilling(
                  shown, share(Twx2Limits::kMaxShownPictureBytes, Twx2Limits::kHeldPercentOfShownPictureBytes), file)
            : std::vector<QByteArray>{};
    const int perPage = shown == Shown::prefixed ? 100 : 1;
    const int cuts =
        (charged & cutOuts)
            ? static_cast<int>(share(Twx2Limits::kMaxCutPixels, Twx2Limits::kHeldPercentOfCutPixels) / (1920 * 1080))
            : 0;
    const int picturePages = (static_cast<int>(pictures.size()) + perPage - 1) / perPage;
    std::vector<int> others(static_cast<std::size_t>(std::max(picturePages, cuts)));
    for (int page = 0; page < static_cast<int>(others.size()); ++page)
        others[static_cast<std::size_t>(page)] =
            (page < cuts) + std::clamp(static_cast<int>(pictures.size()) - page * perPage, 0, perPage);
    std::vector<int> triangles(others.size());
    const std::uint64_t slidesShare = share(Twx2Limits::kMaxEngineBytes, Twx2Limits::kHeldPercentOfSlideBytes);
    for (std::size_t page = 0; (charged & slides) && slidesCharge(others, triangles) < slidesShare; ++page) {
        if (page == others.size()) {
            others.push_back(0);
            triangles.push_back(0);
        }
        while (others[page] + triangles[page] < static_cast<int>(Twx2Limits::kElementsOnUncrowdedPage)) {
            ++triangles[page];
            if (slidesCharge(others, triangles) > slidesShare) {
                --triangles[page];
                break;
            }
        }
        if (others[page] + triangles[page] < static_cast<int>(Twx2Limits::kElementsOnUncrowdedPage))
            break;
    }
    Entries entries;
    for (int page = 0; page < static_cast<int>(others.size()); ++page) {
        std::string children;
        if (page < cuts) {
            const int place = file * cuts + page + 1;
            children += imageElement("background", "bg.png", -place, -place, 1921, 1081);
        }
        for (int i = page * perPage; i < std::min<int>((page + 1) * perPage, static_cast<int>(pictures.size())); ++i)
            children += imageElement("photo" + std::to_string(i), "p" + std::to_string(i) + ".png", 100 + i % 100, 100,
                                     640, 640);
        for (int i = 0; i < triangles[static_cast<std::size_t>(page)]; ++i)
            children += triangle(page * 1000 + i);
        entries.push_back({pageName(page + 1), screenPage(children)});
    }
    for (std::size_t i = 0; i < pictures.size(); ++i)
        entries.push_back({"p" + std::to_string(i) + ".png", pictures[i]});
    if (cuts > 0)
        entries.push_back({"bg.png", flatPng(1921, 1081, Qt::darkCyan)});
    if (cuts > 4) {
        std::mt19937 random(7);
        QByteArray noise(kMiB, Qt::Uninitialized);
        for (char& byte : noise)
            byte = static_cast<char>(random());
        entries.push_back({"noise.bin", noise});
    }
    return makeZip(entries);
}

template <int Charged, Edge At, Shown Pictures = Shown::large>
std::vector<QByteArray> loneAtTheEdge()
{
    return {atTheEdgeOf(Charged, Pictures, At, 1, 0)};
}

// Twenty files, each at the edge of its twentieth of the charges: each fits alone.
template <int Charged>
std::vector<QByteArray> twentyAtTheEdge()
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file)
        files.push_back(atTheEdgeOf(Charged, Shown::large, Edge::ofEachKind, 20, file));
    return files;
}

// Files whose picture steps fill their decoding work (Twx2Limits::fileDecodeWork), each of
// `bytes` (padded with noise, which counts for its work like any other byte), with the dearest
// pixels or flat ones for the same charge. A file is told apart from the others of its class by
// `tag`, a byte past its pictures' end, so that no step of it is shared.
QByteArray paddedTo(Entries entries, qsizetype bytes)
{
    const qsizetype unpadded = makeZip(entries).size();
    entries.push_back({"notes.bin", testfiles::noiseBytes(std::max<qsizetype>(0, bytes - unpadded))});
    return makeZip(entries);
}

// Pages on 480 x 480 screens, each cutting a 500 x 500 RGBA picture at a place of its own: as
// many cut-outs as the file's work takes beside the picture's check and decode.
QByteArray cutsFillingItsWork(PngContent content, qsizetype bytes, int tag = 0)
{
    const QByteArray picture = kindPng(500, 500, 8, 6, false, content) + QByteArray::number(tag);
    const PictureReader::PictureHeader header = PictureReader::readHeader({"bg.png", "image/png", picture});
    const std::uint64_t work = Twx2Limits::fileDecodeWork(static_cast<std::uint64_t>(bytes));
    std::uint64_t used = PictureReader::checkWork(header) + PictureReader::decodeWork(header);
    const std::uint64_t cut = PictureReader::encodeWork(header, QSize(480, 480));
    Entries entries;
    for (int page = 1; used + cut <= work && page <= 400; ++page, used += cut) {
        entries.push_back(
            {pageName(page),
             svgPage(imageElement("background", "bg.png", -(page % 20), -(page / 20), 500, 500), "480pt", "480pt")});
    }
    entries.push_back({"bg.png", picture});
    return paddedTo(entries, bytes);
}

// 1920 x 1080 RGBA pictures, each shown on a page of its own and checked a row at a time: as many
// as the file's work takes.
QByteArray checksFillingItsWork(PngContent content, qsizetype bytes, int tag = 0)
{
    const QByteArray picture = kindPng(1920, 1080, 8, 6, false, content);
    const std::uint64_t check = PictureReader::checkWork(PictureReader::readHeader({"p.png", "image/png", picture}));
    Entries entries;
    for (int page = 1; page * check <= Twx2Limits::fileDecodeWork(static_cast<std::uint64_t>(bytes)); ++page) {
        const std::string name = "p" + std::to_string(page) + ".png";
        entries.push_back({pageName(page), screenPage(imageElement("photo", name, 10, 10, 640, 360))});
        entries.push_back({name, picture + QByteArray::number(tag * 1000 + page)});
    }
    return paddedTo(entries, bytes);
}

// 20 such files as one receive run.
template <QByteArray (*File)(PngContent, qsizetype, int)>
std::vector<QByteArray> twentyOf(PngContent content, qsizetype bytes)
{
    std::vector<QByteArray> files;
    for (int file = 0; file < 20; ++file)
        files.push_back(File(content, bytes, file));
    return files;
}

} // namespace

const std::vector<HostileClass>& hostileClasses()
{
    static const std::vector<HostileClass> classes = {
        {"png_text_20", "a 16x16 PNG background with 20 compressed text chunks of 20 MiB each",
         [] { return pngText(20); }},
        {"png_text_80", "the same with 80 such chunks", [] { return pngText(80); }},
        {"png_unknown_chunks_500", "a PNG with 96 MiB of unknown chunks, background of 500 pages",
         [] { return pngUnknownChunks(500); }},
        {"png_unknown_chunks_1000", "the same, background of 1000 pages (the bound)",
         [] { return pngUnknownChunks(1000); }},
        {"png_unknown_chunks_4000", "the same, background of 4000 pages", [] { return pngUnknownChunks(4000); }},
        {"background_fallback", "40 pages whose first background does not decode, the next cut at 40 places",
         backgroundFallback},
        {"files_20_cut_4096", "20 files each cutting one 4096x4096 picture", twentyFilesCutting},
        {"rects_100k", "one file of 10 pages of 10,000 rectangles", rectangles},
        {"long_ids", "16 pages of 64 rectangles with ids of 250,000 bytes", longIds},
        {"bginfo_text", "240 MiB of background-information text", bgInfoText},
        {"deep_png", "eight 4096x4096 PNGs of 16 bits a channel shown, one cut", deepPictures},
        {"jpeg_segments", "a JPEG named .png with 1,500 COM and APP segments of 64 KB", jpegSegments},
        {"gif_comments", "a GIF named .png with 96 MiB of comment extensions", gifComments},
        {"many_pages", "20 files of 250 pages of 20 strokes (5,000 pages)", manyPages},
        {"bounds_together", "20 files of 50 pages of 41 strokes of 12 points (the bounds of pages and elements)",
         boundsTogether},
        {"bare_pages", "20 files of 250 pages of one rectangle (5,000 pages)", barePages},
        {"many_points", "20 files of 25 strokes of 1,000 points (500,000 points)", manyPoints},
        {"heavy_meeting", "20 files of five pages of 400 strokes of 12 points on their own backgrounds",
         [] { return heavyMeeting(false); }},
        {"heavy_meeting_broken_picture", "the same, the last page showing a picture that does not decode",
         [] { return heavyMeeting(true); }},
        {"images_10k", "one page of 10,000 images of one picture", manyImages},
        {"pictures_2000", "20 files of 100 pictures of 320x240, each shown", manyPictures},
        {"nested_groups", "a group nested 1,000,000 deep", nestedGroups},
        {"entries_6000", "6,000 entries of 40 KB, unknown names", manyEntries},
        {"transform_pieces_100k", "one stroke of 10,000 points whose transform holds 100,000 matrices",
         [] { return transformPieces(10'000, 100'000); }},
        {"transform_pieces_800k", "one stroke of 100,000 points whose transform holds 800,000 matrices",
         [] { return transformPieces(100'000, 800'000); }},
        {"transform_sparse_15", "15 pages of one rectangle whose transform repeats matrix(1,,,,,) 1.2M times",
         [] { return transformFilling("matrix(1,,,,,)"); }},
        {"transform_unclosed_15", "15 pages of one rectangle whose transform repeats matrix( 2.4M times",
         [] { return transformFilling("matrix("); }},
        {"transform_bad_last_15", "15 pages of one rectangle whose transform ends in a bad piece after 880,000",
         [] { return transformFilling("matrix(1,0,0,1,0,0)", "rotate(1)"); }},
        {"viewbox_commas_15", "15 pages whose viewBox is 16 MiB of commas", viewBoxCommas},
        {"fill_commas_15", "15 pages of one rectangle whose fill is rgb( and 16 MiB of commas",
         [] { return commaValue("fill", "rgb(", ")"); }},
        {"attributes_3m_15", "15 pages of one rectangle carrying 3.3M empty attributes",
         [] { return manyAttributes(" a=\"\"", 3'300'000); }},
        {"attributes_at_bound_15", "15 pages of one rectangle carrying as many attributes as a page may",
         attributesAtBound},
        {"nested_at_bound_15", "15 pages of groups nested as deep as a page's XML nodes may go", nestedAtBound},
        {"background_stand_ins_31", "one page of 31 4000x4000 backgrounds failing at their last row, then a good one",
         [] { return backgroundStandIns(31); }},
        {"polygons_then_pictures", "4 files of 10,000 triangles, then 14 files of two unshown 4096x4096 pictures",
         [] { return polygonsThenPictures(false); }},
        {"polygons_then_shown_pictures", "the same, each picture shown", [] { return polygonsThenPictures(true); }},
        {"png_16bit_shown_16", "16 shown 2048x2048 PNGs of 16 bits a channel",
         [] { return picturesOfKind(16, 2048, 2048, 16, 6, false); }},
        {"png_grey16_shown_8", "8 shown 4096x4096 grey PNGs of 16 bits",
         [] { return picturesOfKind(8, 4096, 4096, 16, 0, false); }},
        {"png_interlaced_shown_8", "8 shown 4096x4096 interlaced RGBA PNGs",
         [] { return picturesOfKind(8, 4096, 4096, 8, 6, true); }},
        {"png_tall_1bit_shown_40", "40 shown 1-bit PNGs of 1 x 1,000,000",
         [] { return picturesOfKind(40, 1, 1'000'000, 1, 0, false); }},
        {"png_interlaced_cuts_8", "8 pages cutting 100 rows of their own 4096x4096 interlaced background",
         [] { return interlacedCuts(8); }},
        {"small_flat_2gib_20", "20 small files of 31 flat 4096x4096 RGBA pictures shown (2 GiB decoded)",
         [] { return twentyFilling(shownOnAPage(31, kindPng(4096, 4096, 8, 6, false))); }},
        {"small_headers_600_20", "20 small files of 600 pictures never shown, claiming 2 GiB decoded",
         [] {
             Entries entries{{pageName(1), screenPage(rect(1, "r"))}};
             for (int i = 0; i < 600; ++i)
                 entries.push_back({"h" + std::to_string(i) + ".png", testfiles::pngHeaderOnly(900, 900)});
             return twentyFilling(entries);
         }},
        {"small_checks_rgba_20", "20 small files of two shown flat 4096x4000 RGBA pictures, checked a row at a time",
         [] { return twentyFilling(shownOnAPage(2, kindPng(4096, 4000, 8, 6, false))); }},
        {"small_checks_wide_20", "20 small files of a shown RGBA picture of 1,000,000 x 1",
         [] { return twentyFilling(shownOnAPage(1, kindPng(1'000'000, 1, 8, 6, false))); }},
        {"small_16bit_20", "20 small files of a shown 2040x2040 RGBA picture of 16 bits a channel",
         [] { return twentyFilling(shownOnAPage(1, kindPng(2040, 2040, 16, 6, false))); }},
        {"small_grey16_20", "20 small files of a shown 2040x2040 grey picture of 16 bits",
         [] { return twentyFilling(shownOnAPage(1, kindPng(2040, 2040, 16, 0, false))); }},
        {"small_interlaced_20", "20 small files of a shown interlaced 2048x2720 RGBA picture",
         [] { return twentyFilling(shownOnAPage(1, kindPng(2048, 2720, 8, 6, true))); }},
        {"small_tall_1bit_20", "20 small files of two shown 1-bit pictures of 1 x 1,000,000",
         [] { return twentyFilling(shownOnAPage(2, kindPng(1, 1'000'000, 1, 0, false))); }},
        {"small_tall_interlaced_20", "20 small files of a shown interlaced 1-bit picture of 1 x 1,000,000",
         [] { return twentyFilling(shownOnAPage(1, kindPng(1, 1'000'000, 1, 0, true))); }},
        {"small_palette_20", "20 small files of two shown 8-bit palette pictures of 4096x4080",
         [] { return twentyFilling(shownOnAPage(2, kindPng(4096, 4080, 8, 3, false))); }},
        {"small_1bit_20", "20 small files of 15 shown 1-bit palette pictures of 4096x4096",
         [] { return twentyFilling(shownOnAPage(15, kindPng(4096, 4096, 1, 3, false))); }},
        {"small_cut_decode_20", "20 small files whose background is the last rows of a 2048x2100 RGBA picture",
         [] {
             return twentyFilling(
                 {{pageName(1), screenPage(imageElement("background", "bg.png", -128, -1020, 2048, 2100))},
                  {"bg.png", kindPng(2048, 2100, 8, 6, false)}});
         }},
        {"small_cut_encodes_20", "20 small files of two pages cutting a 1921x1081 picture, each at a place",
         [] { return twentyFilling(cutAtPlaces(2, testfiles::pngPicture(1921, 1081), 1921, 1081)); }},
        // Files filling their decoding work, flat or with the dearest pixels for the same charge.
        {"work_cuts_flat_1mb", "a file of 1 MB cutting a flat 500x500 picture as often as its work takes",
         [] { return std::vector<QByteArray>{cutsFillingItsWork(PngContent::zeros, 1'000'000)}; }},
        {"work_cuts_noise_1mb", "the same cutting a picture of noise",
         [] { return std::vector<QByteArray>{cutsFillingItsWork(PngContent::noise, 1'000'000)}; }},
        {"work_cuts_repeated_1mb", "the same cutting a picture of repeated random rows",
         [] { return std::vector<QByteArray>{cutsFillingItsWork(PngContent::repeated, 1'000'000)}; }},
        {"work_checks_flat_1mb", "a file of 1 MB showing flat 1920x1080 pictures, as many as its work takes",
         [] { return std::vector<QByteArray>{checksFillingItsWork(PngContent::zeros, 1'000'000)}; }},
        {"work_checks_repeated_1mb", "the same of repeated random rows",
         [] { return std::vector<QByteArray>{checksFillingItsWork(PngContent::repeated, 1'000'000)}; }},
        {"work_small_cuts_20",
         "20 files of 98 KB cutting a picture of repeated random rows as often as their work takes",
         [] { return twentyOf<cutsFillingItsWork>(PngContent::repeated, 98'000); }},
        {"work_small_checks_20", "20 files of 98 KB showing flat pictures, as many as their work takes",
         [] { return twentyOf<checksFillingItsWork>(PngContent::zeros, 98'000); }},
        {"work_cuts_repeated_20x1mb", "20 such files of 1 MB cutting a picture of repeated random rows, the dearest",
         [] { return twentyOf<cutsFillingItsWork>(PngContent::repeated, 1'000'000); }},
        {"long_numbers_15", "15 pages of one rectangle whose x has 16M digits", longNumbers},
        {"spaced_points_15", "15 pages of one stroke of two points between 16 MiB of spaces", spacedPoints},
        // Files heavy to write: of 40 pages, which the slides' charges refuse as writing them would
        // pass the worker's bound, and of 25, the most pages within the charges.
        {"heavy_write_pictures_40_first",
         "a file of 40 pages of 1,000 elements, 27 pictures shown again and again and four cut-outs, first of 20",
         heavyToWrite<heavyToWriteWithPictures, 40, HeavyPlace::first>},
        {"heavy_write_pictures_40_last", "the same, last of 20",
         heavyToWrite<heavyToWriteWithPictures, 40, HeavyPlace::last>},
        {"heavy_write_pictures_40_alone", "the same, alone",
         heavyToWrite<heavyToWriteWithPictures, 40, HeavyPlace::alone>},
        {"heavy_write_pictures_25_first", "the same file of 25 pages, first of 20",
         heavyToWrite<heavyToWriteWithPictures, 25, HeavyPlace::first>},
        {"heavy_write_pictures_25_last", "the same, last of 20",
         heavyToWrite<heavyToWriteWithPictures, 25, HeavyPlace::last>},
        {"heavy_write_pictures_25_alone", "the same, alone",
         heavyToWrite<heavyToWriteWithPictures, 25, HeavyPlace::alone>},
        {"heavy_write_lines_40_first", "a file of 40 pages of 999 rectangles and a line of 11,000 points, first of 20",
         heavyToWrite<heavyToWriteWithLines, 40, HeavyPlace::first>},
        {"heavy_write_lines_40_last", "the same, last of 20",
         heavyToWrite<heavyToWriteWithLines, 40, HeavyPlace::last>},
        {"heavy_write_lines_40_alone", "the same, alone", heavyToWrite<heavyToWriteWithLines, 40, HeavyPlace::alone>},
        {"heavy_write_lines_25_first", "the same file of 25 pages, first of 20",
         heavyToWrite<heavyToWriteWithLines, 25, HeavyPlace::first>},
        {"heavy_write_lines_25_last", "the same, last of 20",
         heavyToWrite<heavyToWriteWithLines, 25, HeavyPlace::last>},
        {"heavy_write_lines_25_alone", "the same, alone", heavyToWrite<heavyToWriteWithLines, 25, HeavyPlace::alone>},
        // A lone file at the edge of two charges at once, or of three: written, or left out by name.
        {"lone_edge_slides_shown", "a lone file at the edge of the slides' charge and of the shown pictures'",
         loneAtTheEdge<slides | shownPictures, Edge::ofEachKind>},
        {"lone_edge_slides_cuts", "a lone file at the edge of the slides' charge and of the cut-outs'",
         loneAtTheEdge<slides | cutOuts, Edge::ofEachKind>},
        {"lone_edge_shown_cuts", "a lone file at the edge of the shown pictures' charge and of the cut-outs'",
         loneAtTheEdge<shownPictures | cutOuts, Edge::ofEachKind>},
        {"lone_edge_all_three", "a lone file at the edge of the slides', the shown pictures' and the cut-outs' charges",
         loneAtTheEdge<slides | shownPictures | cutOuts, Edge::ofEachKind>},
        {"lone_edge_slides_prefixed", "the same for slides and 2,000 shown pictures sharing a prefix",
         loneAtTheEdge<slides | shownPictures, Edge::ofEachKind, Shown::prefixed>},
        {"sum_edge_slides_shown", "a lone file of slides and shown pictures filling half the sum's bound each",
         loneAtTheEdge<slides | shownPictures, Edge::ofTheSum>},
        {"sum_edge_slides_cuts", "the same for slides and cut-outs", loneAtTheEdge<slides | cutOuts, Edge::ofTheSum>},
        {"sum_edge_shown_cuts", "the same for shown pictures and cut-outs",
         loneAtTheEdge<shownPictures | cutOuts, Edge::ofTheSum>},
        {"sum_edge_all_three", "the same for all three, a third each",
         loneAtTheEdge<slides | shownPictures | cutOuts, Edge::ofTheSum>},
        {"sum_edge_slides_prefixed", "the same for slides and shown pictures sharing a prefix",
         loneAtTheEdge<slides | shownPictures, Edge::ofTheSum, Shown::prefixed>},
        {"twenty_edge_slides_shown", "20 files, each at the edge of a twentieth of the slides' and shown pictures'",
         twentyAtTheEdge<slides | shownPictures>},
        {"twenty_edge_all_three", "20 files, each at the edge of a twentieth of all three charges",
         twentyAtTheEdge<slides | shownPictures | cutOuts>},
    };
    return classes;
}
