/*
 * Cuts and filters the model JSON without parsing it, by finding where values end in the text.
 * valueEnd finds the end of one value, and items lists the spans of an array's values or an
 * object's members. modelJsonParts copies runs of slide spans between the shared head and
 * everything after the slides array. modelJsonPicturesOnly rebuilds the text, keeping in each
 * `objects` array only the entries that start with `{"type":"image"`. Separators are matched
 * directly, so the text must be compact, and any text that does not match answers unchanged.
 */
#include "presentation/model_json_parts.h"

#include <QList>

#include <optional>
#include <utility>

namespace {

// Where the value that starts at `at` ends (one past it), or -1: strings are skipped whole,
// with their escapes, and brackets counted; a number or literal ends before the next
// separator.
qsizetype valueEnd(const QString& text, qsizetype at)
{
    if (at >= text.size())
        return -1;
    if (text[at] != u'{' && text[at] != u'[' && text[at] != u'"') {
        qsizetype i = at;
        // A scalar ends before the first ',', '}' or ']': in `[12,3]`, starting at 1 gives 3.
        // Reaching the end of the text without one counts as cut short.
        while (i < text.size() && text[i] != u',' && text[i] != u'}' && text[i] != u']')
            ++i;
        return i < text.size() ? i : -1;
    }
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == u'\\') {
                // The escaped character is skipped, so `\"` does not close the string.
                ++i;
            } else if (c == u'"') {
                inString = false;
                // At depth 0 the string itself is the value, and the answer is one past its
                // closing quote.
                if (depth == 0)
                    return i + 1;
            }
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            // Brackets are counted without matching their kinds.
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

// The places of the values of the array or the members of the object that starts at `at`
// ("key":value for a member), or nothing when the text is cut short.
std::optional<QList<std::pair<qsizetype, qsizetype>>> items(const QString& text, qsizetype at)
{
    QList<std::pair<qsizetype, qsizetype>> found;
    // The caller passes the index of a '{' or '['.
    const bool object = text[at] == u'{';
    qsizetype i = at + 1;
    while (i < text.size() && text[i] != u'}' && text[i] != u']') {
        const qsizetype start = i;
        if (object) {
            const qsizetype key = valueEnd(text, i);
            // The ':' must follow the key at once, because no whitespace is allowed for.
            if (key < 0 || key >= text.size() || text[key] != u':')
                return std::nullopt;
            i = key + 1;
        }
        const qsizetype end = valueEnd(text, i);
        if (end < 0)
            return std::nullopt;
        found.append({start, end});
        i = end < text.size() && text[end] == u',' ? end + 1 : end;
    }
    // Running off the end without reaching a closing bracket means the text was cut short.
    if (i >= text.size())
        return std::nullopt;
    return found;
}

} // namespace

QStringList modelJsonParts(const QString& json, qsizetype slidesPerPart)
{
    static const QString head = QStringLiteral(R"({"slides":[)");
    // A count of zero or less, or a different head, leaves the text as a single part.
    if (slidesPerPart <= 0 || !json.startsWith(head))
        return {json};
    // Each slide object's place in the text.
    QList<std::pair<qsizetype, qsizetype>> slides;
    qsizetype at = head.size();
    // The loop stops at the first character that is not '{', and the ']' check after it rejects
    // anything else.
    while (at < json.size() && json[at] == u'{') {
        const qsizetype end = valueEnd(json, at);
        if (end < 0)
            return {json};
        slides.append({at, end});
        at = end;
        if (at < json.size() && json[at] == u',')
            ++at;
    }
    // When the slides fit in one part, that part would equal the input, so the input is returned.
    // Otherwise, for example, 5 slides at 2 per part give slides 0–1, 2–3 and 4.
    if (at >= json.size() || json[at] != u']' || slides.size() <= slidesPerPart)
        return {json};
    // Everything from the slides' closing ']' onward, the other members included, is repeated in
    // every part.
    const QStringView rest = QStringView(json).mid(at);
    QStringList parts;
    for (qsizetype first = 0; first < slides.size(); first += slidesPerPart) {
        const qsizetype last = std::min(first + slidesPerPart, slides.size()) - 1;
        QString part = head;
        // The span runs from the first slide's '{' to the end of the last slide, taking the commas
        // between them but not the one after.
        part += QStringView(json).mid(slides[first].first, slides[last].second - slides[first].first);
        part += rest;
        parts.append(std::move(part));
    }
    return parts;
}

QString modelJsonPicturesOnly(const QString& json)
{
    static const QString head = QStringLiteral(R"({"slides":[)");
    static const QString objectsKey = QStringLiteral(R"("objects":)");
    static const QString picture = QStringLiteral(R"({"type":"image")");
    if (!json.startsWith(head))
        return json;
    // head.size() - 1 is the index of the slides' '['.
    const auto slides = items(json, head.size() - 1);
    if (!slides)
        return json;
    QString kept = head;
    for (qsizetype s = 0; s < slides->size(); ++s) {
        const auto [slideStart, slideEnd] = (*slides)[s];
        const auto members = json[slideStart] == u'{' ? items(json, slideStart) : std::nullopt;
        if (!members)
            return json;
        kept += s ? QStringLiteral(",{") : QStringLiteral("{");
        for (qsizetype m = 0; m < members->size(); ++m) {
            const auto [start, end] = (*members)[m];
            if (m)
                kept += u',';
            const QStringView member = QStringView(json).mid(start, end - start);
            // The member starts with the key, so the character read after the key lies inside it.
            // An `objects` value that is not an array is kept unchanged.
            if (!member.startsWith(objectsKey) || json[start + objectsKey.size()] != u'[') {
                kept += member;
                continue;
            }
            const auto objects = items(json, start + objectsKey.size());
            if (!objects)
                return json;
            kept += objectsKey + u'[';
            bool first = true;
            for (const auto& [objectStart, objectEnd] : *objects) {
                const QStringView object = QStringView(json).mid(objectStart, objectEnd - objectStart);
                // This is a prefix match, so only image objects whose first member is `"type"` are
                // kept.
                if (!object.startsWith(picture))
                    continue;
                if (!first)
                    kept += u',';
                kept += object;
                first = false;
            }
            kept += u']';
        }
        kept += u'}';
    }
    // The copy starts at the closing ']' of the slides, which is head.size() when there are no
    // slides.
    kept += QStringView(json).mid(slides->isEmpty() ? head.size() : slides->back().second);
    return kept;
}
