#include "presentation/script_compiler_log.h"

#include <QLoggingCategory>

#include <cstring>
#include <mutex>

namespace {

constexpr const char* kCompilerCategory = "qt.qml.compiler";

// The filter that applied the rules before ours; ours runs it first, so rules set later
// (QLoggingCategory::setFilterRules) still apply to every category.
QLoggingCategory::CategoryFilter rulesFilter = nullptr;

void filter(QLoggingCategory* category)
{
    if (rulesFilter)
        rulesFilter(category);
    if (std::strcmp(category->categoryName(), kCompilerCategory) == 0) {
        category->setEnabled(QtDebugMsg, false);
        category->setEnabled(QtInfoMsg, false);
        category->setEnabled(QtWarningMsg, false);
    }
}

} // namespace

void silenceScriptCompilerLog()
{
    static std::once_flag installed;
    std::call_once(installed, [] { rulesFilter = QLoggingCategory::installFilter(filter); });
}
