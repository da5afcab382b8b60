#pragma once

#include "UI/State/subscription.h"
#include "UI/ViewModel/save_folder_view_manager.h"

#include <QWidget>

#include <functional>
#include <memory>

class GoogleAnalyticsManager;
class ImageButton;
class QLabel;
class QLineEdit;

// The strip at the bottom of the main view: the folder picture, today's dated folder, the tag
// that names it, and Open.
class SaveFolderView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStripHeight = 55;

    // makeTagField builds the tag entry over the strip's line edit; without it the line
    // edit itself is the entry, confirmed by Enter. lastingTasks outlive the strip: the
    // manager's disposal runs there once the strip has gone.
    SaveFolderView(std::shared_ptr<SaveFolderViewManger> manager, std::shared_ptr<GoogleAnalyticsManager> analytics,
                   std::function<QWidget*(QLineEdit* edit, std::function<void(QString)> onConfirm)> makeTagField,
                   std::shared_ptr<BackgroundTasks> lastingTasks, QWidget* parent = nullptr);
    ~SaveFolderView() override;

protected:
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();

    std::shared_ptr<SaveFolderViewManger> _manager;
    std::shared_ptr<GoogleAnalyticsManager> _analytics;
    std::shared_ptr<BackgroundTasks> _lastingTasks;
    QWidget* _strip = nullptr;
    ImageButton* _picture = nullptr;
    QLabel* _date = nullptr;
    QLineEdit* _tag = nullptr;
    bool _isEntered = false;
    // Last, so each listener ends before the members it uses.
    Subscription _pictureListener;
};
