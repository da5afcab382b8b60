#include "app_entry.h"
#include "plugin_registrar.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>

namespace {

class EmptyRegistrar : public PluginRegistrar {
public:
    QObject* plugin(std::string_view) const override { return nullptr; }
    std::vector<std::string> names() const override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i]);

    QWidget window;
    window.setWindowTitle(QStringLiteral("tvl_app"));
    window.setWindowFlag(Qt::FramelessWindowHint);
    window.setGeometry(10, 10, 1280, 720);

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data/app.so")));
    auto entry = reinterpret_cast<AppEntryFunction>(library.resolve(kAppEntrySymbol));
    if (!entry)
        return 1;
    EmptyRegistrar registrar;
    QWidget* root = entry(arguments, registrar);
    if (!root)
        return 0;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    window.show();
    return application.exec();
}
