// Precompiled for the application's layers and tools: Qt, QCoro and nlohmann::json as nearly
// every file of theirs includes them.
#pragma once

#include "standard_pch.h"

#include <QApplication>
#include <QByteArray>
#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <nlohmann/json.hpp>
