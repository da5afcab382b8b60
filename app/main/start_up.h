#pragma once

#include "Model/Gateway/twx2_converter.h"
#include "UI/ViewModel/google_analytics_manager.h"

#include <QCoroTask>

#include <functional>

// What the start-up builds the process-wide services from.
struct ServiceFactories {
    std::function<GoogleAnalyticsManager::Dependencies()> analytics;
    Twx2Converter::Factory converter;
};

// The application's own: the real drivers and gateways, and the converter library.
ServiceFactories productionServiceFactories();

// Sets up the process-wide services after the single-instance check, each step ending before
// the next begins: analytics (made here, kept in the service locator under
// GoogleAnalyticsManager and initialised), the whiteboard receive road, then the application
// options, the start-with-Windows registration, the code lock over its stored values, and what
// makes the history store and the survey dialog's flag store. No view may be shown before this
// has run.
QCoro::Task<> setUpServices(ServiceFactories factories);
