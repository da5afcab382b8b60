#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/main_view_model.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class CrossFadeSwitcher;

class VisiblePjHistoryNotifier;

// The parts of the main page that other screens provide; each builder makes a new widget.
struct MainViewParts {
    std::function<QWidget*(std::function<void()> onPressed)> tryAnotherConnectionMethodButton;
    // While the lock notice is shown the code field never takes the focus.
    std::function<QWidget*(std::function<bool()> isLockShown)> connectionCodeView;
    std::function<QWidget*()> projectorListView;
    std::function<QWidget*()> connectionCodePlaceColumn;
    std::function<QWidget*()> saveFolderView;
};

// The first page of the main window: settings button, code entry, the history list or its
// placeholder, and the save-folder strip; over them the lock notice and the tooltip.
class MainView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 613;
    static constexpr int kCrossFadeMs = 800;
    static constexpr int kListGap = 17;

    MainView(std::unique_ptr<MainViewModel> viewModel, std::shared_ptr<VisiblePjHistoryNotifier> visibleHistory,
             const MainViewParts& parts, QWidget* parent = nullptr);
    ~MainView() override;

    MainViewModel& viewModel() const { return *_viewModel; }
    QWidget* lockNotice() const { return _lockNotice; }
    // The tooltip on the window's overlay while it is shown, else null.
    QLabel* tooltip() const { return _tooltip; }
    CrossFadeSwitcher* listArea() const { return _listArea; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showState(const MainViewState& state);
    void showHistory(bool visible);
    // The texts of the language in force.
    void showTexts();
    void placeTooltip();

    std::unique_ptr<MainViewModel> _viewModel;
    std::shared_ptr<VisiblePjHistoryNotifier> _visibleHistory;
    MainViewParts _parts;
    QWidget* _content = nullptr;
    QWidget* _anotherMethodSlot = nullptr;
    QLabel* _caption = nullptr;
    QWidget* _settingButton = nullptr;
    CrossFadeSwitcher* _listArea = nullptr;
    QWidget* _listGap = nullptr;
    QWidget* _lockNotice = nullptr;
    QLabel* _lockLines[3]{};
    QPointer<QLabel> _tooltip;
    // Last, so each listener ends before the members it uses.
    Subscription _stateListener;
    Subscription _historyListener;
};
