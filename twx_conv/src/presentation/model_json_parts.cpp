#include "presentation/model_json_parts.h"

#include <QList>

#include <utility>

namespace {

// Where the value that starts at `at` ends (one past it), or -1: strings are skipped whole,
// with their escapes, and brackets counted.
qsizetype valueEnd(const QString& text, qsizetype at)
{
    int depth = 0;
    bool inString = false;
    for (qsizetype i = at; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inString) {
            if (c == u'\\')
                ++i;
            else if (c == u'"')
                inString = false;
        } else if (c == u'"') {
            inString = true;
        } else if (c == u'{' || c == u'[') {
            ++depth;
        } else if (c == u'}' || c == u']') {
            if (--depth == 0)
                return i + 1;
        }
    }
    return -1;
}

} // namespace

QStringList modelJsonParts(const QString& json, qsizetype slidesPerPart)
{
    static const QString head = QStringLiteral(R"({"slides":[)");
    if (slidesPerPart <= 0 || !json.startsWith(head))
        return {json};
    // Each slide object's place in the text.
    QList<std::pair<qsizetype, qsizetype>> slides;
    qsizetype at = head.size();
    while (at < json.size() && json[at] == u'{') {
        const qsizetype end = valueEnd(json, at);
        if (end < 0)
            return {json};
        slides.append({at, end});
        at = end;
        if (at < json.size() && json[at] == u',')
            ++at;
    }
    if (at >= json.size() || json[at] != u']' || slides.size() <= slidesPerPart)
        return {json};
    const QStringView rest = QStringView(json).mid(at);
    QStringList parts;
    for (qsizetype first = 0; first < slides.size(); first += slidesPerPart) {
        const qsizetype last = std::min(first + slidesPerPart, slides.size()) - 1;
        QString part = head;
        part += QStringView(json).mid(slides[first].first, slides[last].second - slides[first].first);
        part += rest;
        parts.append(std::move(part));
    }
    return parts;
}
