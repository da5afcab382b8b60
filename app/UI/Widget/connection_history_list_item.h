#pragma once

#include "UI/ViewModel/connection_history_list_item_view_model.h"

#include <QPointer>
#include <QWidget>

class ConnectingLine;
class CrossFadeSwitcher;
class NicknameTextField;
class PinButton;
class QLabel;
class ShareScreenButton;
class WaitableButtonSlot;

// The texts a history row shows.
struct HistoryRowTexts {
    QString connect, cancel, disconnect, connected, share, stop, nicknameHint, connecting;
};

// One row of the history list: pin, name and share button; date, "Connected" and the nickname
// with the action button; below, while expanded, the status line.
class ConnectionHistoryListItem : public QWidget {
    Q_OBJECT
public:
    ConnectionHistoryListItem(std::unique_ptr<ConnectionHistoryListItemViewModel> viewModel, HistoryRowTexts texts,
                              QWidget* parent = nullptr);
    ~ConnectionHistoryListItem() override;

    ConnectionHistoryListItemViewModel& viewModel() const { return *_viewModel; }
    // The list re-sorted: this place now shows another row.
    void showRow(int itemId);
    // Where in the row the keyboard focus is; the nickname stays with its place, so it is none.
    enum class Part { none, row, pin, share, button };
    Part focusedPart() const;
    // Takes the focus onto that part, or onto the row when the part is not shown.
    void takeFocus(Part part);
    NicknameTextField* nickname() const { return _nickname; }
    WaitableButtonSlot* buttonSlot() const { return _buttonSlot; }
    PinButton* pinButton() const { return _pin; }
    ShareScreenButton* shareButton() const { return _share; }
    // Null while the row is collapsed: the status line is made when it fades in.
    QLabel* errorLine() const;
    CrossFadeSwitcher* statusSwitch() const { return _statusSwitch; }
    QLabel* nameLabel() const { return _name; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void scheduleFrameCheck();
    // The status line (expanded) or the small gap (collapsed).
    QWidget* makeStatusChild(bool statusLine);

    std::unique_ptr<ConnectionHistoryListItemViewModel> _viewModel;
    HistoryRowTexts _texts;
    PinButton* _pin;
    QLabel* _stillPin;
    QLabel* _name;
    ShareScreenButton* _share;
    QLabel* _date;
    QLabel* _connected;
    NicknameTextField* _nickname;
    WaitableButtonSlot* _buttonSlot;
    CrossFadeSwitcher* _statusSwitch;
    bool _isStatusShown = false;
    bool _hasFocusWithin = false;
    // The action button had the keyboard focus when it was disabled or replaced.
    QPointer<QLabel> _error;
    QPointer<ConnectingLine> _connecting;
};
