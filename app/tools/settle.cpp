/*
 * Runs a local event loop until a single-shot timer quits it.
 */
#include "tools/settle.h"

#include <QEventLoop>
#include <QTimer>

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}
