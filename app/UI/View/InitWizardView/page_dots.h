#pragma once

#include <QWidget>

// Which of the two setup pages this is: the current dot filled, the other at half opacity, the
// dots in reading order.
class PageDots : public QWidget {
    Q_OBJECT
public:
    PageDots(int current, int count, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int _current;
    int _count;
};
