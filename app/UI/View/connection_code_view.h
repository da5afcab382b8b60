#pragma once

#include "UI/ViewModel/connection_code_view_model.h"

#include <QWidget>

class ConnectingLine;
class ConnectionCodeField;
class CrossFadeSwitcher;
class QLabel;
class WaitableButtonSlot;

// The connection code box of the main page: the heading, the code field with its Connect or
// Cancel button, and the status line.
class ConnectionCodeView : public QWidget {
    Q_OBJECT
public:
    // The heading, the button slot and the status line fade in and out with the expansion.
    static constexpr int kExpandFadeMs = 100;

    ConnectionCodeView(std::unique_ptr<ConnectionCodeViewModel> viewModel, QWidget* textContext,
                       QWidget* parent = nullptr);
    ~ConnectionCodeView() override;

    ConnectionCodeViewModel& viewModel() const { return *_viewModel; }
    ConnectionCodeField* field() const { return _field; }
    WaitableButtonSlot* buttonSlot() const { return _buttonSlot; }
    QLabel* errorLine() const { return _error; }
    ConnectingLine* progressLine() const { return _progress; }
    QLabel* heading() const { return _heading; }
    CrossFadeSwitcher* headingSwitcher() const { return _headingSwitcher; }
    CrossFadeSwitcher* buttonSwitcher() const { return _buttonSwitcher; }
    CrossFadeSwitcher* statusSwitcher() const { return _statusSwitcher; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void render();

    std::unique_ptr<ConnectionCodeViewModel> _viewModel;
    QString _connectLabel;
    QString _cancelLabel;
    QLabel* _heading;
    QWidget* _headingGap;
    CrossFadeSwitcher* _headingSwitcher;
    ConnectionCodeField* _field;
    WaitableButtonSlot* _buttonSlot;
    QWidget* _noButton;
    CrossFadeSwitcher* _buttonSwitcher;
    QWidget* _status;
    QWidget* _noStatus;
    CrossFadeSwitcher* _statusSwitcher;
    QLabel* _error;
    ConnectingLine* _progress;
};

// The picture and hint shown where the history list would be while it is hidden.
class ConnectionCodePlaceColumn : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionCodePlaceColumn(const QString& hint, QWidget* parent = nullptr);
};
