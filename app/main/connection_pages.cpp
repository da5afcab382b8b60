/*
 * Adds the connection screens to the main window's page set: the code entry view, the history
 * list, the button to the other methods, the place column and the IP-address page. The builders
 * share the analytics and option services read once from the service locator and one task set, and
 * build their view models over the connection manager's states each time a page is made. The
 * main-view builder keeps what an earlier builder added and overrides only the fields it sets. The
 * tag text field builder is made on its own for the save-folder strip.
 */
#include "main/connection_pages.h"

#include "Model/UseCaseInterface/app_option_usecase_if.h"
#include "UI/State/managed_connection_info_list_state.h"
#include "UI/View/another_connection_view.h"
#include "UI/View/connection_code_view.h"
#include "UI/View/connection_history_list_view.h"
#include "UI/ViewModel/connection_manager.h"
#include "Model/UseCase/usecaseFactory/tag_history_usecase_factory.h"
#include "UI/Widget/tag_text_field.h"
#include "UI/Widget/try_another_connection_method_button.h"
#include "Utility/service_locator.h"
#include "l10n/app_localizations.h"

namespace {

// The texts are filled positionally, so their order must match the order HistoryRowTexts expects.
HistoryRowTexts rowTexts(const AppLocalizations& lzd)
{
    return {lzd.lzdBtnConnectstart(),
            lzd.lzdBtnCancel(),
            lzd.lzdMenuitemDisconnect(),
            lzd.imxSwbStateConnected(),
            lzd.lzdBtnShare(),
            lzd.lzdStrToolBarTlcpStop(),
            lzd.lzdCapNicknameNickname(),
            lzd.lzdCapAutoConnectStatusConnect()};
}

} // namespace

AppBodyPages withConnectionPages(AppBodyPages pages)
{
    auto& locator = ServiceLocator::instance();
    const auto analytics = locator.get<GoogleAnalyticsManager>();
    const auto options = locator.get<AppOptionUseCaseIF>();
    // The requests the screens start and do not wait for; they run as long as the application.
    const auto tasks = std::make_shared<BackgroundTasks>(Logger("ConnectionScreens"));

    // The builder already in place is kept and run first, so the parts it fills survive and only
    // the four fields below are replaced.
    const auto otherParts = pages.mainParts;
    pages.mainParts = [=](ConnectionManager& manager, QWidget* parent) {
        MainViewParts parts = otherParts ? otherParts(manager, parent) : MainViewParts{};
        // Texts are looked up from the parent widget each time the parts are built.
        const auto lzd = AppLocalizations::of(parent);
        parts.tryAnotherConnectionMethodButton = [lzd](std::function<void()> onPressed) -> QWidget* {
            return new TryAnotherConnectionMethodButton(std::move(onPressed), lzd->lzdBtnTryOtherConnection());
        };
        // The manager is captured by reference, so the returned builder must not outlive the
        // ConnectionManager passed in.
        parts.connectionCodeView = [&manager, parent, analytics, tasks](std::function<bool()> isLockShown) -> QWidget* {
            const auto& states = manager.states();
            auto model = std::make_unique<ConnectionCodeViewModel>(
                ConnectionCodeViewModel::States{states.connectionState, states.connectionMethod,
                                                states.connectionStandby, states.visiblePjHistory},
                ConnectionViewRequests::of(manager, tasks), analytics, std::move(isLockShown));
            return new ConnectionCodeView(std::move(model), parent);
        };
        parts.connectionCodePlaceColumn = [lzd]() -> QWidget* {
            return new ConnectionCodePlaceColumn(lzd->lzdMsgPressTheHome());
        };
        parts.projectorListView = [&manager, lzd, analytics, options, tasks]() -> QWidget* {
            const auto& states = manager.states();
            const auto list = connectionHistoryListProvider();
            // Each history row gets its own view model by item id, sharing the list, the states
            // copied here, and the manager's dialogs and history list manager.
            auto makeRow = [&manager, list, states, analytics, options, tasks](int itemId) {
                ConnectionHistoryListItemViewModel::Dependencies deps{list,
                                                                      states.connectionState,
                                                                      states.disconnectButton,
                                                                      states.connectionSharing,
                                                                      ConnectionViewRequests::of(manager, tasks),
                                                                      manager.connectionHistoryListManager(),
                                                                      &manager.dialogs(),
                                                                      options,
                                                                      analytics,
                                                                      tasks};
                return std::make_unique<ConnectionHistoryListItemViewModel>(itemId, std::move(deps));
            };
            return new ProjectorListView(list, makeRow, rowTexts(*lzd), lzd->imxSwbHistory());
        };
        return parts;
    };
    // The other-connection page uses only the connection state, method and standby, and takes its
    // invalid-address message from the parent's localization.
    pages.anotherConnection = [=](ConnectionManager& manager, std::function<void()> back, QWidget* parent) -> QWidget* {
        const auto& states = manager.states();
        auto model = std::make_unique<IpAddressTabViewModel>(
            IpAddressTabViewModel::States{states.connectionState, states.connectionMethod, states.connectionStandby},
            ConnectionViewRequests::of(manager, tasks), analytics,
            AppLocalizations::of(parent)->lzdMsgIpaddressInvalid());
        return new AnotherConnectionView(std::move(model), analytics, std::move(back), parent);
    };
    return pages;
}

std::function<QWidget*(QLineEdit* edit, std::function<void(QString)> onConfirm)> tagTextFieldBuilder(
    std::shared_ptr<GoogleAnalyticsManager> analytics)
{
    // One task set per builder is shared by every tag field it builds, while each field gets a
    // fresh TagHistoryManager.
    const auto tasks = std::make_shared<BackgroundTasks>(Logger("TagTextField"));
    return [analytics, tasks](QLineEdit* edit, std::function<void(QString)> onConfirm) -> QWidget* {
        return new TagTextField(edit, std::move(onConfirm),
                                std::make_shared<TagHistoryManager>(createTagHistoryUsecase(), analytics), tasks);
    };
}
