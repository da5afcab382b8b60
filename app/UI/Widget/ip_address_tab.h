#pragma once

#include "UI/ViewModel/ip_address_tab_view_model.h"

#include <QWidget>

class ConnectingLine;
class QKeyEvent;
class QLabel;
class SegmentField;
class WaitableButtonSlot;

// The IP-address entry: four fields of up to three digits joined by drawn dots, with the focus
// moving on after three digits or a ".", the arrow keys and Backspace crossing between fields,
// a pasted address split at its dots over the fields (one with more parts than fields, a part
// of more than three digits or any other character but spaces around it refused whole),
// and the Connect or Cancel button with the status line.
class IPAddressTab : public QWidget {
    Q_OBJECT
public:
    // The Connect and Cancel label goes on two lines, centred, beyond this width.
    static constexpr int kButtonLabelWidth = 96;

    IPAddressTab(std::unique_ptr<IpAddressTabViewModel> viewModel, QWidget* textContext, QWidget* parent = nullptr);
    ~IPAddressTab() override;

    IpAddressTabViewModel& viewModel() const { return *_viewModel; }
    SegmentField* field(int index) const { return _fields.at(index); }
    WaitableButtonSlot* buttonSlot() const { return _buttonSlot; }
    QLabel* errorLine() const { return _error; }
    ConnectingLine* connectingLine() const { return _connecting; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    QStringList texts() const;
    int focusedField() const;
    // edit: the field's text with what did not fit; previous: its text before.
    void onSegmentChange(int index, const QString& edit, const QString& previous);
    // Puts the parts into the fields from index on and moves the focus after the last one.
    void spread(int index, const QStringList& parts, bool movesOn);
    // Puts the field back as it was before the edit.
    void refuse(int index, const QString& previous);
    void onKeyEvent(QKeyEvent* event);
    void moveFocusRight();
    void moveFocusLeft();
    void moveCursorToEnd(int index);
    void moveFocusPreviousSegmentAndDeleteDigit();

    std::unique_ptr<IpAddressTabViewModel> _viewModel;
    QString _connectLabel;
    QString _cancelLabel;
    QList<SegmentField*> _fields;
    WaitableButtonSlot* _buttonSlot;
    QLabel* _error;
    ConnectingLine* _connecting;
};
