/*
 * Turns a DataUri into text, encoding its bytes to base64 only here.
 */
#include "presentation/data_uri.h"

std::string DataUri::str() const
{
    if (!_value->hasBytes)
        return _value->text;
    const QByteArray base64 = _value->bytes.toBase64();
    std::string uri;
    // 13 is the length of "data:" plus ";base64,", so the string is allocated once.
    uri.reserve(static_cast<size_t>(base64.size()) + _value->mimeType.size() + 13);
    uri += "data:";
    uri += _value->mimeType;
    uri += ";base64,";
    uri.append(base64.constData(), static_cast<size_t>(base64.size()));
    return uri;
}
