#pragma once
// Writes the C++ sources of the text table: the abstract class, one class per language,
// the catalogue that creates a language object by code, and the key table used by tests.

#include "text_table.h"

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace l10n_tool {

// "de" -> "AppLocalizationsDe", "zh_Hant" -> "AppLocalizationsZhHant".
std::string className(std::string_view code);
// "zh_Hant" -> "app_localizations_zh_hant".
std::string fileStem(std::string_view code);

// A UTF-8 text as a narrow C++ string literal for QStringLiteral: ASCII as is, everything
// else as universal character names, so the generated sources do not depend on the
// compiler's source encoding.
std::string cppStringLiteral(std::string_view utf8);

// The abstract class: `headerTemplate` with "@TEXT_MEMBERS@" replaced by one pure virtual
// member per key.
std::string abstractHeader(std::string_view headerTemplate, const std::vector<TextKey>& keys);

// One language class. With a base language the class derives from that language's class
// and leaves the `inherited` keys to it; otherwise it derives from the abstract class.
struct LanguageClass {
    const LanguageTexts* texts = nullptr;
    std::string baseCode;            // empty: derives from AppLocalizations
    std::set<std::string> inherited; // keys answered by the base language
};
std::string languageHeader(const std::vector<TextKey>& keys, const LanguageClass& language);
std::string languageSource(const std::vector<TextKey>& keys, const LanguageClass& language);

// A class that shows the texts of its base language unchanged.
std::string aliasHeader(std::string_view code, std::string_view baseCode);

// newAppLocalizations(code) for every generated class.
std::string catalogueSource(const std::vector<std::string>& codes);

// Member pointers of every key and the codes of the generated classes, for tests.
std::string keyTableHeader(const std::vector<TextKey>& keys, const std::vector<std::string>& codes);

} // namespace l10n_tool
