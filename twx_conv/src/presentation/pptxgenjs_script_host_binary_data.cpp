/*
 * Turns a presentation model's pictures and point lists into numbered binary entries, with
 * kBinaryDataToken and an index written in the JSON in their place. extractBinaryData does this on
 * finished JSON text: ValueFinder finds each "data", "background" and "points" value in document
 * order, and base64Payload or readPoints reads it. BinaryDataSink does the same while the model
 * writes its JSON, numbering its entries across take() calls. Both forms share base64Payload, so a
 * URI's text before the payload stays as written.
 */
#include "presentation/pptxgenjs_script_host_binary_data.h"

#include "common/base64_decode.h"
#include "common/json_text.h"

#include <QHash>

#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>

namespace {

// Where the payload of a base64 data URI starts, and its bytes; nothing for another value.
std::optional<std::pair<qsizetype, QByteArray>> base64Payload(std::string_view uri)
{
    constexpr std::string_view kHead = ";base64,";
    const size_t head = uri.find(kHead);
    // A value holding a backslash is left as text, so an escaped character is never read as part
    // of the payload.
    if (!uri.starts_with("data:") || head == std::string_view::npos || uri.find('\\') != std::string_view::npos)
        return std::nullopt;
    // The payload offset lets callers keep the URI's head (for example "data:image/png;base64,")
    // and replace only what follows it.
    const size_t payload = head + kHead.size();
    auto decoded = decodeBase64(uri.substr(payload));
    if (!decoded)
        return std::nullopt;
    return std::pair{static_cast<qsizetype>(payload), std::move(*decoded)};
}

struct Found {
    qsizetype value = -1; // first character of the value
    bool points = false;
};

// Finds the members in document order; each member's next position is searched once and kept
// until passed, so the text is scanned about once per member kind.
class ValueFinder {
public:
    explicit ValueFinder(QStringView json) : _json(json) {}

    // Returns the earliest value starting at or after `from`, or value -1 once no member is found
    // again.
    Found next(qsizetype from)
    {
        Found best;
        for (size_t i = 0; i < std::size(_members); ++i) {
            qsizetype& cached = _next[i];
            // A member marked kNone was not found from an earlier position, so it is never
            // searched for again; the initial -2 is below any `from`, so each member is searched
            // on the first call.
            if (cached != kNone && cached < from)
                cached = _json.indexOf(_members[i].text, from);
            if (cached >= 0 && (best.value < 0 || cached + _members[i].text.size() < best.value))
                best = Found{cached + _members[i].text.size(), _members[i].points};
        }
        return best;
    }

private:
    struct Member {
        QString text;
        bool points;
    };
    static constexpr qsizetype kNone = -1;
    const Member _members[3] = {{QStringLiteral("\"data\":\""), false},
                                {QStringLiteral("\"background\":\""), false},
                                {QStringLiteral("\"points\":["), true}};
    QStringView _json;
    qsizetype _next[3] = {-2, -2, -2}; // -2: not searched yet
};

// Reads `literal` at `at`, moving past it.
bool expect(QStringView json, qsizetype& at, QStringView literal)
{
    if (json.sliced(at).startsWith(literal)) {
        at += literal.size();
        return true;
    }
    return false;
}

bool readNumber(QStringView json, qsizetype& at, double& number)
{
    // At most 40 characters are copied; the whole run must parse as one number, or nothing is read
    // and `at` stays where it was.
    char digits[40] = {};
    qsizetype length = 0;
    while (at + length < json.size() && length < qsizetype(sizeof digits)) {
        const char16_t c = json[at + length].unicode();
        if (!((c >= u'0' && c <= u'9') || c == u'-' || c == u'+' || c == u'.' || c == u'e' || c == u'E'))
            break;
        digits[length++] = static_cast<char>(c);
    }
    const auto [end, error] = std::from_chars(digits, digits + length, number);
    if (length == 0 || error != std::errc() || end != digits + length)
        return false;
    at += length;
    return true;
}

// The array after `"points":[`: its end (past "]") and its coordinates, or nothing.
std::optional<std::pair<qsizetype, QByteArray>> readPoints(QStringView json, qsizetype at)
{
    // Only the compact layout is read, with no whitespace: `{"x":1,"y":2},{"x":3,"y":4}]` gives
    // the doubles 1, 2, 3, 4 and the position past "]"; any other layout gives nothing.
    QList<double> coordinates;
    if (expect(json, at, u"]"))
        return std::pair{at, QByteArray()};
    for (;;) {
        double x = 0, y = 0;
        if (!expect(json, at, u"{\"x\":") || !readNumber(json, at, x) || !expect(json, at, u",\"y\":") ||
            !readNumber(json, at, y) || !expect(json, at, u"}"))
            return std::nullopt;
        coordinates << x << y;
        if (expect(json, at, u"]"))
            break;
        if (!expect(json, at, u","))
            return std::nullopt;
    }
    // The coordinates are stored as x, y pairs of doubles in memory order, 16 bytes per point.
    return std::pair{at, QByteArray(reinterpret_cast<const char*>(coordinates.constData()),
                                    coordinates.size() * qsizetype(sizeof(double)))};
}

} // namespace

PresentationBinaryData extractBinaryData(const QString& json)
{
    PresentationBinaryData result;
    const QStringView text(json);
    qsizetype copied = 0;
    // Equal pictures get one index, as equal data URIs of the model do (BinaryDataSink).
    QHash<QStringView, qsizetype> pictureIndex;
    // Copies the text not yet copied up to `from`, then writes `replacement`, the token and the
    // index, and skips the source text up to `to`. Equal picture texts share the first one's
    // index; points pass no picture text, so they always get a new entry.
    const auto replace = [&](qsizetype from, qsizetype to, QStringView replacement, QByteArray bytes,
                             QStringView picture = {}) {
        result.json.append(text.sliced(copied, from - copied));
        result.json.append(replacement);
        result.json.append(QStringView(kBinaryDataToken));
        qsizetype index = result.binaryData.size();
        if (!picture.isEmpty()) {
            if (const auto found = pictureIndex.constFind(picture); found != pictureIndex.cend())
                index = *found;
            else
                pictureIndex.insert(picture, index);
        }
        result.json.append(QString::number(index));
        // Bytes are appended only for a new index, so each index stays the position of its bytes.
        if (index == result.binaryData.size())
            result.binaryData.append(std::move(bytes));
        copied = to;
    };
    ValueFinder finder(text);
    for (Found found = finder.next(0); found.value >= 0; found = finder.next(found.value)) {
        if (found.points) {
            if (auto points = readPoints(text, found.value)) {
                // `[` becomes the opening quote of the token; the closing quote follows it.
                replace(found.value - 1, points->first, u"\"", std::move(points->second));
                result.json.append(u'"');
                // The search goes on past the array; an array that could not be read stays as
                // text.
                found.value = points->first;
            }
            continue;
        }
        const qsizetype end = text.indexOf(u'"', found.value);
        // A value with no closing quote ends the search; the rest of the text is copied as it is.
        if (end < 0)
            break;
        const QByteArray uri = text.sliced(found.value, end - found.value).toLatin1();
        auto payload = base64Payload(std::string_view(uri.constData(), static_cast<size_t>(uri.size())));
        if (!payload)
            continue;
        // `"data":"data:image/png;base64,QUJD"` keeps its head, and the payload up to the closing
        // quote becomes the token and an index, so the quote is still copied after it.
        replace(found.value + payload->first, end, {}, std::move(payload->second),
                text.sliced(found.value, end - found.value));
        found.value = end;
    }
    result.json.append(text.sliced(copied));
    return result;
}

std::string BinaryDataSink::token(QByteArray bytes)
{
    _binaryData.append(std::move(bytes));
    // Indices go on across takes: after a take of three entries, the next token gets index 3.
    return QString::fromUtf16(kBinaryDataToken).toStdString() + std::to_string(_taken + _binaryData.size() - 1);
}

std::string BinaryDataSink::points(const std::vector<PptxgenjsPoint>& points)
{
    QByteArray coordinates(static_cast<qsizetype>(points.size() * 2 * sizeof(double)), Qt::Uninitialized);
    auto* out = reinterpret_cast<double*>(coordinates.data());
    for (const PptxgenjsPoint& point : points) {
        // The throw comes before token(), so a refused list adds no entry.
        if (!std::isfinite(point.x) || !std::isfinite(point.y))
            throw JsonWriteError("Cannot write a point that is not finite.");
        *out++ = point.x;
        *out++ = point.y;
    }
    return token(std::move(coordinates));
}

std::string BinaryDataSink::dataUri(const DataUri& uri)
{
    // URIs are keyed by identity: a URI already written returns its first string, without a new
    // entry or index.
    const auto [written, added] = _written.try_emplace(uri.identity());
    if (!added)
        return written->second;
    if (uri.hasBytes()) {
        // Straight from the picture's bytes: no base64 text is made or read.
        written->second = "data:" + uri.mimeType() + ";base64," + token(uri.bytes());
        return written->second;
    }
    const std::string text = uri.str();
    auto payload = base64Payload(text);
    // A URI that is not base64 is cached and written as its own text.
    written->second =
        payload ? text.substr(0, static_cast<size_t>(payload->first)) + token(std::move(payload->second)) : text;
    return written->second;
}
