#pragma once

#include "UI/ViewModel/tag_history_manager.h"
#include "Utility/background_tasks.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

#include <QLabel>
class QLineEdit;
#include <QScrollArea>
class QKeyEvent;
class QTimer;

// The tag entry of the save-folder strip over the strip's own line edit: at most 16
// characters, a change that brings in a forbidden character undone as a whole with a tooltip
// naming them, the recent tags offered above the field while it has the focus, and Enter or a
// chosen tag (by the pointer, or by the arrow keys and Enter) confirming, storing and reporting
// the tag.
class TagTextField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kVisibleRows = 5;
    static constexpr int kHideListDelayMs = 200;
    static constexpr int kTooltipMs = 2000;

    TagTextField(QLineEdit* controller, std::function<void(QString)> onConfirm,
                 std::shared_ptr<TagHistoryManager> manager, std::shared_ptr<BackgroundTasks> tasks,
                 QWidget* parent = nullptr);
    ~TagTextField() override;

    const QStringList& recentTags() const { return _recentTags; }
    bool isConfirmedLook() const { return _isConfirmedLook; }
    // The overlays while shown, else null.
    QWidget* historyList() const { return _historyList.data(); }
    QLabel* messageTooltip() const { return _tooltip.data(); }
    // The text of the tooltip: the message and the eleven characters.
    static QString tooltipText(const QString& cannotUseText);
    // Confirms the text now in the field.
    void confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static QCoro::Task<> init(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager);
    static QCoro::Task<> confirmTag(QPointer<TagTextField> self, std::shared_ptr<TagHistoryManager> manager,
                                    QString tag);
    void handleFocusChange(bool hasFocus);
    // A key for the list while the field has the focus; true when the list took it.
    bool onListKey(QKeyEvent* event);
    void showHistoryList();
    void hideHistoryList();
    void showMessageTooltip();
    void hideMessageTooltip();
    void checkAndRemoveForbiddenWords(const QString& text);
    void refreshLook();

    QLineEdit* _controller;
    std::function<void(QString)> _onConfirm;
    std::shared_ptr<TagHistoryManager> _manager;
    std::shared_ptr<BackgroundTasks> _tasks;
    QStringList _recentTags;
    bool _isConfirmedLook = false;
    bool _initStarted = false;
    QString _lastAccepted;
    QPointer<QScrollArea> _historyList;
    // The row the arrow keys are on, or -1.
    int _highlighted = -1;
    QPointer<QLabel> _tooltip;
    QTimer* _tooltipTimer;
    QTimer* _hideListTimer;
};
