/*
 * Builds the benchmark's whiteboard inputs in memory: each file is a ZIP of SVG pages and PNG
 * pictures, assembled through the shared testfiles helpers. PageWriter turns a shared std::mt19937
 * into SVG element text. The picture functions draw with QPainter, then either add per-pixel noise
 * or keep flat areas, to steer how large the PNG gets. Each builder seeds its own generator with a
 * fixed number and draws from it for every file in turn. The output therefore repeats from run to
 * run, but each file depends on the draws made for the files before it.
 */
#include "bench_twx2_files.h"

#include "test_twx2_files.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <string>

namespace {

// Size of the screen-like pictures; buildMeetingTwx2Files also uses it for the page size in
// points.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;

// A projected desktop: gradient, panels and a little sensor noise, so PNG cannot squeeze it away.
QByteArray backgroundPng(int page, std::mt19937& random)
{
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kScreenWidth, kScreenHeight);
    // The hue steps 37 degrees a page and wraps: page 10 starts at 370 % 360 = 10 and ends at 130.
    gradient.setColorAt(0, QColor::fromHsv((page * 37) % 360, 90, 230));
    gradient.setColorAt(1, QColor::fromHsv((page * 37 + 120) % 360, 60, 160));
    painter.fillRect(image.rect(), gradient);
    // Panels start at x 0..1700 and y 0..850 (the draw is halved) and measure 80..600 by 40..300,
    // so some run past the edge and are clipped.
    std::uniform_int_distribution<int> place(0, 1700), size(80, 600), hue(0, 359);
    for (int i = 0; i < 25; ++i)
        painter.fillRect(place(random), place(random) / 2, size(random), size(random) / 2,
                         QColor::fromHsv(hue(random), 40, 240));
    // Painting ends first, so the noise pass below works on the finished picture.
    painter.end();
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // One offset for all three channels shifts brightness, not hue; the clamp keeps 254 +
            // 3 at 255.
            const int n = noise(random);
            line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                           std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

std::string number(double value)
{
    char text[32];
    // Two decimals: 3.14159 becomes "3.14".
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

// Writes the attributes of the drawn objects as the whiteboard does.
class PageWriter {
public:
    // Holds a reference to the caller's generator, so the generator must outlive the writer, and
    // every draw advances the caller's sequence.
    explicit PageWriter(std::mt19937& random) : _random(random) {}

    // One handwritten stroke of `points` points.
    std::string stroke(int index, int points)
    {
        // Strokes are never rotated: transform(0) only moves them by 0..100 in x and y.
        return "<polyline id=\"s" + std::to_string(index) + "\" points=\"" + handwriting(points) + "\" " + stroke() +
               R"( stroke-linecap="round" stroke-linejoin="round" fill="none" )" + transform(0) + "/>";
    }

    std::string element(int index, int polylinePoints)
    {
        const std::string id = "id=\"e" + std::to_string(index) + "\" ";
        // The last digit of the index picks the kind: 0–4 polyline, 5–6 rect, 7 ellipse, 8 line, 9
        // triangle. Indices 0..198 therefore give 100 polylines.
        switch (index % 10) {
        case 0:
        case 1:
        case 2:
        case 3:
        case 4:
            return "<polyline " + id + "points=\"" + handwriting(polylinePoints) + "\" " + stroke() +
                   R"( stroke-linecap="round" stroke-linejoin="round" fill="none" )" + transform(0) + "/>";
        case 5:
        case 6:
            return "<rect " + id + box("x", "y", "width", "height") + stroke() + " " + fill() + " " +
                   transform(angle()) + "/>";
        case 7:
            // box fills cx and cy with 0..1700 and 0..900, and rx and ry with 10..200.
            return "<ellipse " + id + box("cx", "cy", "rx", "ry") + stroke() + R"( fill="none" )" + transform(angle()) +
                   "/>";
        case 8:
            // For a line the second end takes the 10..200 draws, so x2 and y2 lie near the
            // top-left whatever x1 and y1 are.
            return "<line " + id + box("x1", "y1", "x2", "y2") + stroke() + R"( stroke-linecap="round" )" +
                   transform(0) + "/>";
        default:
            return "<polygon " + id + "points=\"" + triangle() + "\" " + stroke() + R"( stroke-linejoin="miter" )" +
                   fill() + " " + transform(angle()) + "/>";
        }
    }

private:
    double uniform(double from, double to) { return std::uniform_real_distribution<double>(from, to)(_random); }
    double angle() { return uniform(-180, 180); }
    // A whole percent from 0 to 100, the form the colour channels are written in.
    std::string percent() { return std::to_string(std::uniform_int_distribution<int>(0, 100)(_random)) + "%"; }

    std::string stroke()
    {
        return "stroke=\"rgb(" + percent() + ", " + percent() + ", " + percent() + ")\" stroke-width=\"" +
               number(uniform(1, 12)) + "\"";
    }

    // Blue is fixed at 40% and opacity at 0.5; only red and green vary.
    std::string fill() { return "fill=\"rgb(" + percent() + ", " + percent() + ", 40%)\" fill-opacity=\"0.5\""; }

    std::string box(const char* x, const char* y, const char* w, const char* h)
    {
        // Draws happen in attribute order: position 0..1700 and 0..900 first, then the two sizes
        // of 10..200.
        return std::string(x) + "=\"" + number(uniform(0, 1700)) + "\" " + y + "=\"" + number(uniform(0, 900)) + "\" " +
               w + "=\"" + number(uniform(10, 200)) + "\" " + h + "=\"" + number(uniform(10, 200)) + "\" ";
    }

    // A rotation about the origin followed by a move onto the page.
    std::string transform(double degrees)
    {
        // Yields matrix(cos, sin, -sin, cos, tx, ty). At 90 degrees that is 0.00,1.00,-1.00,0.00,
        // followed by a move of 0..100 in x and y.
        const double radians = degrees * std::numbers::pi / 180;
        const double c = std::cos(radians), s = std::sin(radians);
        return "transform=\"matrix(" + number(c) + "," + number(s) + "," + number(-s) + "," + number(c) + "," +
               number(uniform(0, 100)) + "," + number(uniform(0, 100)) + ")\"";
    }

    std::string handwriting(int points)
    {
        // A random walk: each point moves up to 6 in x and y from the last, so 100 points stay
        // within 600 of the start; zero points give an empty list.
        double x = uniform(100, 1800), y = uniform(100, 980);
        std::string text;
        for (int i = 0; i < points; ++i) {
            x += uniform(-6, 6);
            y += uniform(-6, 6);
            // Points are separated by spaces, with no space before the first one.
            text += (i ? " " : "") + number(x) + "," + number(y);
        }
        return text;
    }

    std::string triangle()
    {
        const double x = uniform(0, 1700), y = uniform(0, 900), size = uniform(20, 200);
        // The base is at y + size and the apex is centred above it: x 100, y 200, size 40 gives
        // "100.00,240.00 120.00,200.00 140.00,240.00".
        return number(x) + "," + number(y + size) + " " + number(x + size / 2) + "," + number(y) + " " +
               number(x + size) + "," + number(y + size);
    }

    std::mt19937& _random;
};

// What a projector shows: a desktop or a slide, flat areas and lines of text, as PNG keeps small.
QByteArray screenPng(int page, std::mt19937& random)
{
    QImage image(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
    // The hue steps 53 degrees a page; low saturation and high value give a light screen.
    image.fill(QColor::fromHsv((page * 53) % 360, 20, 250));
    QPainter painter(&image);
    painter.fillRect(0, 0, kScreenWidth, 120, QColor::fromHsv((page * 53) % 360, 120, 140));
    std::uniform_int_distribution<int> length(300, 1500);
    // 18 bars, 14 pixels high and 46 apart, run from y 200 to 996 and stand for lines of text
    // 300..1500 wide starting at x 160.
    for (int line = 0; line < 18; ++line)
        painter.fillRect(160, 200 + line * 46, length(random), 14, QColor(60, 60, 60));
    painter.end();
    // Encoded by the shared helper, unlike backgroundPng, which saves its own PNG.
    return testfiles::encodedPicture(image);
}

// A photo: smooth shapes under sensor noise, which PNG cannot squeeze away.
QByteArray photoPng(int width, int height, std::mt19937& random)
{
    QImage image(width, height, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, width, height);
    // Both gradient ends draw their hue from the shared generator, so each photo differs.
    gradient.setColorAt(0, QColor::fromHsv(std::uniform_int_distribution<int>(0, 359)(random), 80, 200));
    gradient.setColorAt(1, QColor::fromHsv(std::uniform_int_distribution<int>(0, 359)(random), 120, 90));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    // Noise of ±6, twice the background's, keeps the photo large after compression.
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int n = noise(random);
            line[x] = qRgb(std::clamp(qRed(line[x]) + n, 0, 255), std::clamp(qGreen(line[x]) + n, 0, 255),
                           std::clamp(qBlue(line[x]) + n, 0, 255));
        }
    }
    return testfiles::encodedPicture(image);
}

} // namespace

std::vector<QByteArray> buildBenchTwx2Files(const BenchTwx2Shape& shape)
{
    // A fixed seed makes every run produce the same bytes.
    std::mt19937 random(20261214);
    // The small picture is made once, and the same bytes go into every file.
    const QByteArray picture = testfiles::pngPicture(320, 240);
    std::vector<QByteArray> files;
    for (int file = 0; file < shape.files; ++file) {
        PageWriter writer(random);
        std::string children = R"~(<image id="background" x="0" y="0" width="1920" height="1080" )~"
                               R"~(xlink:href="background.png" transform="matrix(1,0,0,1,0,0)"/>)~";
        // One of the objects is a picture; the rest are drawn.
        children += R"~(<image id="picture" x="600" y="300" width="320" height="240" )~"
                    R"~(xlink:href="picture.png" transform="matrix(1,0,0,1,0,0)"/>)~";
        // One object is the picture, so the page gets elementsPerPage - 1 drawn objects; with 200
        // that is 199, e0..e198.
        for (int i = 0; i + 1 < shape.elementsPerPage; ++i)
            children += writer.element(i, shape.polylinePoints);
        // Each archive holds one page and its two pictures under the names the image elements
        // point to.
        files.push_back(testfiles::makeZip({{"page_1.svg", testfiles::svgPage(children, "1920pt", "1080pt")},
                                            {"background.png", backgroundPng(file, random)},
                                            {"picture.png", picture}}));
    }
    return files;
}

QByteArray buildCutBackgroundsTwx2File(int pages, int side)
{
    testfiles::Entries entries;
    for (int page = 1; page <= pages; ++page) {
        // Offsets wrap within side - 1920 and side - 1080, so each page's window starts at its own
        // place. With side 4000, page 3 takes x 21 and y 39.
        const int x = (page * 7) % (side - 1920);
        const int y = (page * 13) % (side - 1080);
        entries.push_back({"page_" + std::to_string(page) + ".svg",
                           testfiles::svgPage(R"~(<image id="background" x="-)~" + std::to_string(x) + R"~(" y="-)~" +
                                                  std::to_string(y) +
                                                  R"~(" width="4000" height="4000" xlink:href="a.png" )~"
                                                  R"~(transform="matrix(1,0,0,1,0,0)"/>)~",
                                              "1920pt", "1080pt")});
    }
    // Every page shares this one picture, which every element draws at 4000 x 4000 whatever side
    // is.
    entries.push_back({"a.png", testfiles::pngPicture(side, side)});
    return testfiles::makeZip(entries);
}

std::vector<QByteArray> buildMeetingTwx2Files(const MeetingShape& shape)
{
    std::mt19937 random(20261216);
    // Stroke lengths are drawn uniformly between fewestPoints and mostPoints, both ends included.
    std::uniform_int_distribution<int> points(shape.fewestPoints, shape.mostPoints);
    std::vector<QByteArray> files;
    for (int file = 0; file < shape.files; ++file) {
        PageWriter writer(random);
        testfiles::Entries entries;
        // Counts photos across all pages of one file, so their names stay unique within the
        // archive.
        int photos = 0;
        for (int page = 1; page <= shape.pages; ++page) {
            std::string children;
            if (shape.screenBackground) {
                const std::string name = "screen_" + std::to_string(page) + ".png";
                // file * pages + page gives each page of each file its own hue: page 2 of file 1
                // with 6 pages is 8.
                entries.push_back({name, screenPng(file * shape.pages + page, random)});
                children += testfiles::imageElement("background", name, 0, 0, kScreenWidth, kScreenHeight);
            }
            // Only the first page adds photosPerFile; with the defaults, page 1 has one photo and
            // the others have none.
            const int pagePhotos = shape.photosPerPage + (page == 1 ? shape.photosPerFile : 0);
            for (int i = 0; i < pagePhotos; ++i) {
                const std::string name = "photo_" + std::to_string(++photos) + ".png";
                entries.push_back({name, photoPng(shape.photoWidth, shape.photoHeight, random)});
                children +=
                    testfiles::imageElement("photo" + std::to_string(i), name, 100 + i * (shape.photoWidth + 40), 150,
                                            shape.photoWidth, shape.photoHeight);
            }
            for (int i = 0; i < shape.strokesPerPage; ++i)
                children += writer.stroke(i, points(random));
            entries.push_back({"page_" + std::to_string(page) + ".svg",
                               testfiles::svgPage(children, std::to_string(kScreenWidth) + "pt",
                                                  std::to_string(kScreenHeight) + "pt")});
        }
        files.push_back(testfiles::makeZip(entries));
    }
    return files;
}
