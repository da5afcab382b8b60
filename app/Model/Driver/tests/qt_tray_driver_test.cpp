// The tray menu as Qt shows it: items, separators, enabled states, and clicks by id.
#include "Model/Driver/qt_tray_driver.h"

#include <gtest/gtest.h>

namespace {

// Records what the driver reports: the ids of clicked menu items in arrival order, and counts of
// left and right presses on the icon.
struct RecordingListener : TrayListener {
    QList<int> clicks;
    int leftDowns = 0;
    int rightDowns = 0;
    void onTrayIconMouseDown() override { ++leftDowns; }
    void onTrayIconRightMouseDown() override { ++rightDowns; }
    void onTrayMenuItemClick(int id) override { clicks.append(id); }
};

} // namespace

TEST(QtTrayDriver, MenuItemsReportTheirIdsWhenChosen)
{
    QtTrayDriver driver;
    RecordingListener listener;
    driver.setListener(&listener);
    // The third field sets enabled and the fourth marks a separator, as the checks below show. Ids
    // 1, 3, 4 and 5 differ from positions 0 to 3, so the recorded clicks prove that ids are
    // reported rather than indexes.
    driver.setContextMenu({{"open_app", "Open", true, false, 1},
                           {"disconnect_pj", "Disconnect", false, false, 3},
                           {{}, {}, false, true, 4},
                           {"exit_app", "Exit", true, false, 5}});
    const QList<QAction*> actions = driver.menu()->actions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_EQ(actions[0]->text(), u"Open");
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isSeparator());
    actions[3]->trigger();
    actions[0]->trigger();
    // Clicks come back in trigger order, 5 then 1.
    EXPECT_EQ(listener.clicks, QList<int>({5, 1}));

    // A rebuilt menu replaces the items.
    driver.setContextMenu({{"open_app", "Öffnen", true, false, 1}});
    ASSERT_EQ(driver.menu()->actions().size(), 1);
    EXPECT_EQ(driver.menu()->actions()[0]->text(), u"Öffnen");
}
