#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class GoogleAnalyticsManager;

// Chooses what the window shows: the main window body once the first run is done.
class AppView : public QWidget {
    Q_OBJECT
public:
    AppView(std::shared_ptr<GoogleAnalyticsManager> analytics, std::function<QWidget*(QWidget* parent)> makeAppBody,
            QWidget* parent = nullptr);
};
