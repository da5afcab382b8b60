#include "presentation/pptxgenjs_script_host_binary_data.h"

namespace {

// Members whose string value may be a picture; the leading quote of the value follows.
const QString kMembers[] = {QStringLiteral("\"data\":\""), QStringLiteral("\"background\":\"")};
const QString kBase64Head = QStringLiteral(";base64,");

// Position of the next picture value after `from`: the index of its first character, or -1.
qsizetype nextValue(QStringView json, qsizetype from)
{
    qsizetype best = -1;
    for (const QString& member : kMembers) {
        const qsizetype found = json.indexOf(member, from);
        if (found >= 0 && (best < 0 || found + member.size() < best))
            best = found + member.size();
    }
    return best;
}

} // namespace

PresentationBinaryData extractBinaryData(const QString& json)
{
    PresentationBinaryData result;
    const QStringView text(json);
    qsizetype copied = 0;
    for (qsizetype value = nextValue(text, 0); value >= 0; value = nextValue(text, value)) {
        const qsizetype end = text.indexOf(u'"', value);
        if (end < 0)
            break;
        const QStringView uri = text.sliced(value, end - value);
        const qsizetype head = uri.indexOf(kBase64Head);
        if (!uri.startsWith(u"data:") || head < 0 || uri.contains(u'\\'))
            continue;
        const qsizetype payload = value + head + kBase64Head.size();
        auto decoded = QByteArray::fromBase64Encoding(text.sliced(payload, end - payload).toLatin1(),
                                                      QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            continue; // left as text: the scripts see exactly what was written
        result.json.append(text.sliced(copied, payload - copied));
        result.json.append(QStringView(kBinaryDataToken));
        result.json.append(QString::number(result.pictures.size()));
        result.pictures.append(std::move(decoded.decoded));
        copied = end;
        value = end;
    }
    result.json.append(text.sliced(copied));
    return result;
}
