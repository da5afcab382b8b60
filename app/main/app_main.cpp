#include "app_entry.h"

#include <QLabel>
#include <QWidget>

extern "C" ZT_EXPORT QWidget* zt_app_main(const std::vector<std::string>& arguments, PluginRegistrar& registrar)
{
    (void)arguments;
    (void)registrar;
    auto* root = new QLabel(QStringLiteral("Zelvo Tavlo"));
    root->setAlignment(Qt::AlignCenter);
    return root;
}
