#pragma once

#include <QWidget>

// The progress line of a connection: the spinner followed by a text, centred.
class ConnectingLine : public QWidget {
    Q_OBJECT
public:
    explicit ConnectingLine(const QString& text, QWidget* parent = nullptr);
};
