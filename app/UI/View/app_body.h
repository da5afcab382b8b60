#pragma once

#include "UI/View/main_view.h"
#include "UI/ViewModel/app_body_view_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ConnectionManager;
class WindowButtonsViewModel;

// The pages that other screens provide; without a builder a page shows only its back button.
struct AppBodyPages {
    // The main page's parts over the connection manager; texts come from the parent.
    std::function<MainViewParts(ConnectionManager&, QWidget* parent)> mainParts;
    std::function<QWidget*(ConnectionManager&, std::function<void()> back, QWidget* parent)> anotherConnection;
    // The settings pages read their texts from the page area they are built in.
    std::function<QWidget*(ConnectionManager&, std::function<void()> back, std::function<void()> openSaveLocation,
                           std::function<void()> openVersionInfo, QWidget* parent)>
        setting;
    std::function<QWidget*(std::function<void()> back, QWidget* parent)> versionInfo;
    std::function<QWidget*(std::function<void()> back, QWidget* parent)> settingFolder;
};

// The main window's content once the first run is done: the title bar above a page view
// that slides between the pages. Only the visible page exists; a page shown again is built
// anew.
class AppBody : public QWidget {
    Q_OBJECT
public:
    // makeDialogs builds the dialog port over this body for the connection manager.
    AppBody(std::unique_ptr<AppBodyViewModel> viewModel, AppBodyPages pages,
            std::function<std::shared_ptr<ConnectionDialogs>(QWidget* context)> makeDialogs,
            std::function<std::shared_ptr<WindowButtonsViewModel>()> makeWindowButtons, QWidget* parent = nullptr);
    ~AppBody() override;

    AppBodyViewModel& viewModel() const { return *_viewModel; }
    QWidget* currentPage() const { return _current; }
    bool isAnimating() const;

    void pushPage(int index);
    void popPage();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPage(int index);
    void slideTo(QWidget* next, bool forward, std::function<void()> done);
    void rebuild();
    // Ends the pages that exist, at the start of the exit; none is built after it.
    void endPages();
    // Watches the top-level window that holds the body now.
    void watchWindow();

    std::unique_ptr<AppBodyViewModel> _viewModel;
    AppBodyPages _pages;
    QWidget* _pageArea = nullptr;
    QPointer<QWidget> _current;
    QPointer<QWidget> _window;
    bool _mayClose = false;
    // A page move is under way, from the press to the end of the slide.
    bool _navigating = false;
};
