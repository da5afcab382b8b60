// Developer tool: renders the application's screens, dialogs and tray menu to PNG files on
// the offscreen platform, in English, German and Japanese, for review.
//   render_screens <output folder>
#include "UI/View/main_app.h"
#include "UI/Widget/Dialog/common_notification_dialog.h"
#include "l10n/app_localizations.h"
#include "l10n/lookup_app_localizations.h"
#include "tools/setting_screens.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include <cstdio>

namespace {

// Runs the event loop for a while, so animations and queued work settle.
void settle(int ms = 100)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Renderer {
public:
    explicit Renderer(QDir out) : _out(std::move(out)) {}

    bool save(const QPixmap& picture, const QString& language, const QString& name)
    {
        _out.mkpath(language);
        const QString path = _out.filePath(language + QLatin1Char('/') + name + QStringLiteral(".png"));
        if (!picture.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    // Opens a dialog over the context, grabs it and closes it with its accepting button.
    template <class Open>
    void dialog(QWidget* context, const QString& language, const QString& name, Open open)
    {
        auto task = open();
        settle(50);
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<NotificationDialog*>(widget); dialog && dialog->isVisible()) {
                save(dialog->grab(), language, name);
                dialog->done(QDialog::Accepted);
            }
        }
        settle(10);
        Q_UNUSED(context);
    }

private:
    QDir _out;
};

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: render_screens <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(QStringLiteral("."));
    Renderer renderer(out);
    MainApp::applyApplicationFont();

    for (const char* code : {"en", "de", "ja"}) {
        const QString language = QString::fromLatin1(code);
        const AppLocale locale = AppLocale::fromLanguageTag(language);
        auto texts = lookupAppLocalizations(locale);

        QWidget window;
        window.resize(532, 645);
        auto* root = new MainApp(locale, [](QWidget* parent) { return new QWidget(parent); }, &window);
        root->resize(window.size());
        window.show();
        settle();

        renderer.dialog(root, language, QStringLiteral("dialog_error"), [&] {
            return showNotificationDialogOneButton(root, DialogType::error, texts->lzdErrFailedSettingFirewall());
        });
        renderer.dialog(root, language, QStringLiteral("dialog_wifi_off"), [&] {
            return showNotificationDialogOneButton(root, DialogType::warning,
                                                   texts->lzdMsgWifiOff() + QLatin1Char('\n') + texts->lzdMsgTurnOnWifi());
        });
        renderer.dialog(root, language, QStringLiteral("dialog_firewall_question"), [&] {
            return showNotificationDialogTwoButton(root, texts->lzdQstnDeactivateFireWall(), texts->lzdBtnCancel(),
                                                   texts->lzdBtnOk());
        });
        renderer.dialog(root, language, QStringLiteral("dialog_internal_error"),
                        [&] { return showInternalErrorNotificationDialog(root, ErrorCode::connectionCodeSearchError); });
        renderer.dialog(root, language, QStringLiteral("dialog_location"), [&] { return showLocationDialog(root); });
        renderSettingScreens(locale, [&](const QPixmap& picture, const QString& name) {
            renderer.save(picture, language, name);
        });
    }
    return 0;
}
