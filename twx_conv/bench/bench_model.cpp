#include "bench_model.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <nlohmann/json.hpp>
#include <random>

namespace {

using Json = nlohmann::ordered_json;
constexpr double kPointsPerInch = 72.0;

// A projected desktop: gradient, panels and a little sensor noise, so PNG cannot squeeze it away.
QByteArray backgroundPng(int page, std::mt19937& random)
{
    QImage image(1920, 1080, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1920, 1080);
    gradient.setColorAt(0, QColor::fromHsv((page * 37) % 360, 90, 230));
    gradient.setColorAt(1, QColor::fromHsv((page * 37 + 120) % 360, 60, 160));
    painter.fillRect(image.rect(), gradient);
    std::uniform_int_distribution<int> place(0, 1700), size(80, 600), hue(0, 359);
    for (int i = 0; i < 25; ++i)
        painter.fillRect(place(random), place(random) / 2, size(random), size(random) / 2,
                         QColor::fromHsv(hue(random), 40, 240));
    painter.end();
    std::uniform_int_distribution<int> noise(-3, 3);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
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

Json lineProps(std::mt19937& random)
{
    std::uniform_int_distribution<int> colour(0, 0xffffff);
    char code[7];
    std::snprintf(code, sizeof code, "%06x", colour(random));
    return Json{{"beginArrowType", "none"}, {"color", code},  {"dashType", "solid"},  {"endArrowType", "none"},
                {"transparency", 0},        {"width", 4.5},   {"lineCapType", "rnd"}, {"lineJoinType", "round"}};
}

Json fillProps() { return Json{{"color", "ffee88"}, {"transparency", 50.0}, {"type", "solid"}}; }

Json box(const char* type, std::mt19937& random)
{
    std::uniform_real_distribution<double> x(0, 1700), y(0, 900), size(10, 200), angle(-180, 180);
    return Json{{"type", type},
                {"x", x(random) / kPointsPerInch},
                {"y", y(random) / kPointsPerInch},
                {"w", size(random) / kPointsPerInch},
                {"h", size(random) / kPointsPerInch},
                {"rotate", angle(random)}};
}

Json object(int index, int polylinePoints, std::mt19937& random)
{
    const int kind = index % 10;
    if (kind < 5) { // handwriting: half of the objects
        Json freeform = box("freeform", random);
        std::uniform_real_distribution<double> step(-6, 6);
        Json points = Json::array();
        double px = 100, py = 100;
        for (int i = 0; i < polylinePoints; ++i) {
            px += step(random);
            py += step(random);
            points.push_back(Json{{"x", px / kPointsPerInch}, {"y", py / kPointsPerInch}});
        }
        freeform["points"] = std::move(points);
        freeform["line"] = lineProps(random);
        freeform["fill"] = nullptr;
        return freeform;
    }
    if (kind < 7) {
        Json rect = box("rectangle", random);
        rect["line"] = lineProps(random);
        rect["fill"] = fillProps();
        return rect;
    }
    if (kind < 8) {
        Json oval = box("oval", random);
        oval["line"] = lineProps(random);
        oval["fill"] = nullptr;
        return oval;
    }
    if (kind < 9) {
        Json line = box("line", random);
        line["line"] = lineProps(random);
        line["fill"] = nullptr;
        line["flipH"] = index % 3 == 0;
        line["flipV"] = index % 4 == 0;
        return line;
    }
    Json triangle = box("triangle", random);
    triangle["points"] = Json::array({Json{{"x", 0.0}, {"y", 1.0}}, Json{{"x", 0.5}, {"y", 0.0}}, Json{{"x", 1.0}, {"y", 1.0}}});
    triangle["line"] = lineProps(random);
    triangle["fill"] = fillProps();
    return triangle;
}

} // namespace

QByteArray buildBenchModelJson(int pages, int elementsPerPage, int polylinePoints)
{
    std::mt19937 random(20261214);
    Json slides = Json::array();
    for (int page = 0; page < pages; ++page) {
        Json objects = Json::array();
        for (int i = 0; i < elementsPerPage; ++i)
            objects.push_back(object(i, polylinePoints, random));
        slides.push_back(Json{{"width", 1920 / kPointsPerInch},
                              {"height", 1080 / kPointsPerInch},
                              {"background", "data:image/png;base64," + backgroundPng(page, random).toBase64().toStdString()},
                              {"objects", std::move(objects)}});
    }
    const Json options{{"title", ""}, {"subject", ""}, {"author", ""}, {"revision", ""}, {"company", ""}};
    return QByteArray::fromStdString(Json{{"slides", std::move(slides)}, {"options", options}}.dump());
}
