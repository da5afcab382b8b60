// Build-time tool: turns the language files into C++ classes.
//   text_table_generator <key list> <header template> <output dir> <language file>...
// Writes <output dir>/l10n/*.{h,cpp}; a file whose content is unchanged is left alone so
// that a change to one language rebuilds only that language. Any problem in any input is
// reported and fails the build.

#include "text_class_writer.h"
#include "text_table.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

namespace fs = std::filesystem;
using namespace l10n_tool;

namespace {

// Traditional-script Chinese derives from the simplified-script class and keeps its
// texts for these keys.
constexpr std::string_view kTraditionalChinese = "zh_Hant";
constexpr std::string_view kChinese = "zh";
const std::set<std::string> kKeysSharedWithSimplifiedChinese = {
    "lzdApplicationName",    "lzdBtnCancel",        "lzdMenuitemBand_2m",  "lzdMenuitemBand_4m",
    "lzdMenuitemBand_7m",    "lzdMenuitemBand_15m", "lzdMenuitemBand_25m", "lzdMsgUpdate",
    "lzdStrToolBarTlcpStop", "lzdUdAgree",          "lzdUdDisagree",
};
// Simplified-script Chinese requested by script: the texts of "zh" unchanged.
constexpr std::string_view kSimplifiedChinese = "zh_Hans";

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw TextTableError("cannot read " + path.string());
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void writeIfChanged(const fs::path& path, const std::string& content)
{
    std::error_code ignored;
    if (fs::exists(path, ignored) && readFile(path) == content)
        return;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out)
        throw TextTableError("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::cerr << "usage: text_table_generator <key list> <header template> <output dir> <language file>...\n";
        return 2;
    }
    try {
        const auto keys = parseKeyList(readFile(argv[1]));
        const fs::path outDir = fs::path(argv[3]) / "l10n";
        fs::create_directories(outDir);

        std::vector<LanguageTexts> languages;
        std::string problems;
        for (int i = 4; i < argc; ++i) {
            const fs::path file = argv[i];
            try {
                languages.push_back(parseLanguageFile(keys, file.stem().string(), readFile(file)));
            } catch (const TextTableError& e) {
                problems += e.what();
                problems += '\n';
            }
        }
        if (!problems.empty())
            throw TextTableError(problems);

        std::vector<std::string> codes;
        bool haveChinese = false;
        for (const auto& language : languages) {
            codes.push_back(language.code);
            haveChinese = haveChinese || language.code == kChinese;
        }
        writeIfChanged(outDir / "app_localizations.h", abstractHeader(readFile(argv[2]), keys));
        for (const auto& language : languages) {
            LanguageClass cls{&language, {}, {}};
            if (language.code == kTraditionalChinese) {
                if (!haveChinese)
                    throw TextTableError(std::string(kTraditionalChinese) + " needs " + std::string(kChinese));
                cls.baseCode = kChinese;
                cls.inherited = kKeysSharedWithSimplifiedChinese;
            }
            const std::string stem = fileStem(language.code);
            writeIfChanged(outDir / (stem + ".h"), languageHeader(keys, cls));
            writeIfChanged(outDir / (stem + ".cpp"), languageSource(keys, cls));
        }
        if (haveChinese) {
            codes.emplace_back(kSimplifiedChinese);
            writeIfChanged(outDir / (fileStem(kSimplifiedChinese) + ".h"), aliasHeader(kSimplifiedChinese, kChinese));
        }
        writeIfChanged(outDir / "app_localizations_catalogue.cpp", catalogueSource(codes));
        writeIfChanged(outDir / "app_localizations_key_table.h", keyTableHeader(keys, codes));
    } catch (const std::exception& e) {
        std::cerr << "text_table_generator: " << e.what() << '\n';
        return 1;
    }
    return 0;
}
