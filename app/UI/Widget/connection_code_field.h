#pragma once

#include "UI/State/connection_state.h"
#include "UI/State/subscription.h"

#include <QWidget>

#include <memory>

class QLabel;
class SegmentField;

// The code entry: up to six digits in large, widely spaced figures on a white rounded box, with
// the hint while it is empty and the box is expanded.
class ConnectionCodeField : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxDigits = 6;
    static constexpr int kHintPixelSize = 15;
    static constexpr int kHintPadding = 14;

    ConnectionCodeField(std::shared_ptr<ConnectionStateNotifier> connectionState, const QString& hint,
                        QWidget* parent = nullptr);

    SegmentField* input() const { return _input; }
    QLabel* hint() const { return _hint; }
    bool isHintVisible() const { return _isHintVisible; }
    void setExpanded(bool expanded);
    // The resting outline shows while the history list is hidden or the box is expanded.
    void setOutlined(bool outlined);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();

    std::shared_ptr<ConnectionStateNotifier> _connectionState;
    SegmentField* _input;
    QLabel* _hint;
    bool _isExpanded = false;
    bool _isOutlined = true;
    bool _isHintVisible = false;
    // Last, so each listener ends before the members it uses.
    Subscription _listener;
};
