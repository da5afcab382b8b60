/*
 * Fits the wizard window to its fixed size, title and alignment, then shows it, and separately
 * tints its background. The first setViewSetting waits for the driver's ready call, tied to
 * _readyContext; later calls apply straight away.
 */
#include "UI/View/InitWizardView/init_wizard_view.h"

#include "UI/ViewModel/app_body_view_model.h"
#include "UI/Widget/app_theme.h"
#include "UI/ViewModel/window_alignment_manager.h"

InitWizardView::InitWizardView(std::shared_ptr<WindowDriverIF> window) : _window(std::move(window)) {}

void InitWizardView::setViewSetting()
{
    if (_firstCallDone) {
        setViewSettingImpl();
        return;
    }
    // Set before the wait, so a second call made while the first still waits applies at once
    // instead of waiting again.
    _firstCallDone = true;
    _window->whenReady(&_readyContext, [this] { setViewSettingImpl(); });
}

void InitWizardView::setViewSettingImpl()
{
    _window->setMinimumSize(kSize);
    _window->setMaximumSize(kSize);
    _window->setSize(kSize);
    // The taskbar names the window by the product from the first page on.
    _window->setTitle(AppBodyViewModel::kTitle);
    WindowAlignmentManager::setInitWizardAlignment(_window);
    _window->show();
}

void InitWizardView::setWindowEffect()
{
    QColor tint = AppTheme::kWizardTint;
    tint.setAlpha(242);
    _window->setBackgroundEffect(tint, true);
}

void InitWizardView::hide()
{
    _window->hide();
}
