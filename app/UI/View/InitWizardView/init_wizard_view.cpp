#include "UI/View/InitWizardView/init_wizard_view.h"

#include "UI/ViewModel/window_alignment_manager.h"

#include <QColor>

InitWizardView::InitWizardView(std::shared_ptr<WindowDriverIF> window) : _window(std::move(window)) {}

void InitWizardView::setViewSetting()
{
    if (_firstCallDone) {
        setViewSettingImpl();
        return;
    }
    _firstCallDone = true;
    _window->whenReady([this] { setViewSettingImpl(); });
}

void InitWizardView::setViewSettingImpl()
{
    _window->setMinimumSize(kSize);
    _window->setMaximumSize(kSize);
    _window->setSize(kSize);
    WindowAlignmentManager::setInitWizardAlignment(_window);
    _window->show();
}

void InitWizardView::setWindowEffect()
{
    _window->setBackgroundEffect(QColor(0xE2, 0xEA, 0xFF, 242), true);
}

void InitWizardView::hide()
{
    _window->hide();
}
