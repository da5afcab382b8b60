#pragma once
// A locale as the text table sees it: language, optional script and optional region.
// The language code is kept canonical (deprecated codes replaced by their preferred
// value), so every comparison can be a plain, case-sensitive one.

#include <QString>
#include <QStringView>

class AppLocale {
public:
    explicit AppLocale(const QString& languageCode, const QString& scriptCode = {}, const QString& regionCode = {});

    // A BCP 47 tag as the platform reports it ("zh-Hant-TW", "en_US"); the language is
    // lower-cased, the script title-cased and the region upper-cased; variants and
    // extensions are dropped.
    static AppLocale fromLanguageTag(QStringView tag);

    const QString& languageCode() const { return _language; }
    const QString& scriptCode() const { return _script; }
    const QString& regionCode() const { return _region; }

    // "zh_Hant_TW": language, then script and region when present, joined by "_".
    QString identifier() const;

    friend bool operator==(const AppLocale&, const AppLocale&) = default;

private:
    QString _language;
    QString _script;
    QString _region;
};
