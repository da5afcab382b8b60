/*
 * Keeps the tag history as the use case returns it and hands it to callers as names in the same
 * order; init runs the use case's own init before the first read.
 */
#include "UI/ViewModel/tag_history_manager.h"

const QString TagHistoryManager::kForbiddenCharacters = QStringLiteral("*/\"<>:\\\u00A5.?|");

TagHistoryManager::TagHistoryManager(std::unique_ptr<TagHistoryUseCaseIF> useCase,
                                     std::shared_ptr<GoogleAnalyticsManager> analytics)
    : _useCase(std::move(useCase)), _analytics(std::move(analytics))
{
}

QCoro::Task<QStringList> TagHistoryManager::init()
{
    co_await _useCase->init();
    _tags = co_await _useCase->getTagHistory();
    co_return names();
}

QCoro::Task<QStringList> TagHistoryManager::onConfirmTag(QString name)
{
    // The event gets the names from before this update, so the confirmed tag is among them only if
    // it was already in the history.
    co_await _analytics->sendTagNameEvent(name, names());
    _tags = co_await _useCase->updateTagHistory(name);
    co_return names();
}

bool TagHistoryManager::containsForbiddenCharacter(const QString& text)
{
    // True as soon as any one character is in the set; empty text gives false.
    for (const QChar c : text)
        if (kForbiddenCharacters.contains(c))
            return true;
    return false;
}

QStringList TagHistoryManager::names() const
{
    QStringList out;
    for (const TagInfo& tag : _tags)
        out.append(tag.name);
    return out;
}
